// The Windows program `Tarnwick.exe`: shows Form1 and runs the message loop.
#include <windows.h>

#include "form1_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // The program takes no arguments: the command line is not read.
  tarnwick::win32::Form1Window window(instance);
  if (window.Handle() == nullptr) return 1;
  ShowWindow(window.Handle(), showCommand);
  UpdateWindow(window.Handle());
  return tarnwick::win32::RunMessageLoop(window);
}
