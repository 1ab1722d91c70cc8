// Ids of the resources in tarnwick.rc, shared by the resource script and the code.
#pragma once

#define IDI_TARNWICK 1
#define IDD_PROMPT 100
#define IDC_PROMPT_MESSAGE 101
#define IDC_PROMPT_ANSWER 102
