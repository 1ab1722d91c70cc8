// The four commands behind Form1's buttons, written once over Services.
#include "commands.h"

#include <array>
#include <variant>

#include "connection_address.h"

namespace tarnwick {

namespace {

constexpr std::u16string_view kPromptMessage = u"请输入a, 可以不输入，不输入则只能连接小米手机。";
constexpr std::u16string_view kPromptTitle = u"输入提示";
constexpr std::u16string_view kEmptyPrefixMessage = u"您的输入错误，输入不能为空！";
constexpr std::u16string_view kErrorTitle = u"错误提示";

constexpr std::u16string_view kInstructions =
    u"连接方法为，先打开小米手机wifi连接到电脑的wifi（电脑与手机连接同一个wifi），然后打开小米手机自带的"
    u"文件管理器（不过也支持ES文件管理器），再打开远程管理=>配置好端口=>点击启动服务=>复制ftp连接地址=>"
    u"打开我的电脑=>在地址栏中粘贴，再打开就OK了!";
constexpr std::u16string_view kAboutTitle = u"关于";
constexpr std::u16string_view kAboutMessage = u"本程序由Tarnwick开发组制作，保留所有权利。";

}  // namespace

void Compute(Services& services) {
  services.WriteText(ControlId::Text2, u"");
  const std::u16string prefix = services.Prompt(kPromptMessage, kPromptTitle, kDefaultPrefix);
  const ConnectionAddress result =
      ComposeAddress(prefix, services.ReadText(ControlId::Text1), services.ReadText(ControlId::Combo1));
  const auto* address = std::get_if<std::u16string>(&result);
  if (address == nullptr) {
    services.ShowMessage(kEmptyPrefixMessage, kErrorTitle, MessageIcon::Error);
    return;
  }
  services.WriteText(ControlId::Text2, *address);
  // The clipboard gets what the box holds, read back from it. Should another program keep the
  // clipboard (PutOnClipboard says false), Compute is done all the same: the address stays in
  // Text2 to copy by hand, and no message interrupts.
  services.PutOnClipboard(services.ReadText(ControlId::Text2));
}

void Clear(Services& services) {
  services.WriteText(ControlId::Text2, u"");
  services.WriteText(ControlId::Label4, u"");
}

void About(Services& services) {
  services.WriteText(ControlId::Label4, kInstructions);
  services.ShowMessage(kAboutMessage, kAboutTitle, MessageIcon::Information);
}

void Exit(Services& services) { services.EndProgram(); }

std::span<const ButtonCommand> ButtonCommands() {
  static constexpr std::array<ButtonCommand, 4> kTable{{
      {ControlId::Command1, Compute},
      {ControlId::Command2, Clear},
      {ControlId::Command3, Exit},
      {ControlId::Command4, About},
  }};
  return kTable;
}

}  // namespace tarnwick
