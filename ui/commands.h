// The four commands behind Form1's buttons, written once over Services.
#pragma once

#include <span>
#include <string_view>

#include "form1_design.h"
#include "services.h"

namespace tarnwick {

// The answer the Compute prompt starts with: the phone's usual address on the Wi-Fi network.
inline constexpr std::u16string_view kDefaultPrefix = u"ftp://192.168.1.100:";

// 计算 (Command1): asks for the prefix, composes the address, shows it in Text2 and copies it.
void Compute(Services& services);

// 清除 (Command2): empties Text2 and Label4.
void Clear(Services& services);

// 关于 (Command4): shows the connection instructions in Label4, then the About box.
void About(Services& services);

// 退出 (Command3): ends the program.
void Exit(Services& services);

// Which command each push button runs: the one table both front ends bind their buttons by.
struct ButtonCommand {
  ControlId button;
  void (*command)(Services&);
};
std::span<const ButtonCommand> ButtonCommands();

}  // namespace tarnwick
