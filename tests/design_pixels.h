// Form1's controls in pixels at 96 dpi, worked out by hand from the design in twips (÷ 15): what
// both front ends must show, checked independently of the design table's own arithmetic.
#pragma once

#include <array>

#include "form1_design.h"

namespace tarnwick {

struct PixelRect {
  ControlId id;
  int left, top, width, height;
};

inline constexpr std::array<PixelRect, kControlCount> kDesignPixelsAt96Dpi{{
    {ControlId::Command4, 184, 184, 73, 49},
    {ControlId::Combo1, 224, 80, 81, 20},
    {ControlId::Command3, 264, 184, 73, 49},
    {ControlId::Command2, 96, 184, 73, 49},
    {ControlId::Command1, 8, 184, 73, 49},
    {ControlId::Text2, 136, 128, 161, 33},
    {ControlId::Text1, 80, 80, 73, 25},
    {ControlId::Label4, 0, 0, 337, 65},
    {ControlId::Label3, 168, 80, 49, 25},
    {ControlId::Label2, 24, 136, 113, 25},
    {ControlId::Label1, 32, 80, 49, 25},
}};

// The client area: its place on the screen and its size.
inline constexpr int kClientLeft = 502, kClientTop = 291, kClientWidth = 343, kClientHeight = 246;

// The order Tab walks from Text1, back to Text1.
inline constexpr std::array<ControlId, 7> kTabWalkFromText1{
    ControlId::Text2,  ControlId::Command1, ControlId::Command2, ControlId::Command3,
    ControlId::Combo1, ControlId::Command4, ControlId::Text1};

// Texts as the user sees them.
inline constexpr char16_t kInstructions[] =
    u"连接方法为，先打开小米手机wifi连接到电脑的wifi（电脑与手机连接同一个wifi），然后打开小米手机自带的"
    u"文件管理器（不过也支持ES文件管理器），再打开远程管理=>配置好端口=>点击启动服务=>复制ftp连接地址=>"
    u"打开我的电脑=>在地址栏中粘贴，再打开就OK了!";
inline constexpr char16_t kPromptMessage[] = u"请输入a, 可以不输入，不输入则只能连接小米手机。";
inline constexpr char16_t kPromptTitle[] = u"输入提示";
inline constexpr char16_t kEmptyPrefixMessage[] = u"您的输入错误，输入不能为空！";
inline constexpr char16_t kErrorTitle[] = u"错误提示";
inline constexpr char16_t kAboutTitle[] = u"关于";

}  // namespace tarnwick
