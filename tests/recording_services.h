// A fake of Services that holds the window's texts, answers the prompt from a script, and
// records every call in order, with what Text2 and Label4 held at that moment.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "form1_design.h"
#include "services.h"

namespace tarnwick {

struct RecordedCall {
  enum class Kind { Write, Prompt, Message, Clipboard, End } kind;
  std::u16string text;   // written text, prompt or message text, clipboard text
  std::u16string title;  // prompt or message title; for Write, the control's name
  std::u16string extra;  // the prompt's default answer
  std::optional<MessageIcon> icon;
  std::u16string text2AtCall;
  std::u16string label4AtCall;
};

class RecordingServices final : public Services {
 public:
  RecordingServices() {
    for (const ControlDesign& control : Form1Design().controls) texts[control.id] = std::u16string(control.text);
  }

  std::u16string ReadText(ControlId control) override { return texts.at(control); }

  void WriteText(ControlId control, std::u16string_view text) override {
    texts[control] = writeFilter ? writeFilter(control, text) : std::u16string(text);
    const auto name = DesignOf(control).name;
    Record(RecordedCall::Kind::Write, text, std::u16string(name.begin(), name.end()));
  }

  std::u16string Prompt(std::u16string_view message, std::u16string_view title,
                        std::u16string_view defaultAnswer) override {
    Record(RecordedCall::Kind::Prompt, message, title, defaultAnswer);
    return promptAnswer ? *promptAnswer : std::u16string(defaultAnswer);
  }

  void ShowMessage(std::u16string_view message, std::u16string_view title, MessageIcon icon) override {
    Record(RecordedCall::Kind::Message, message, title, {}, icon);
  }

  bool PutOnClipboard(std::u16string_view text) override {
    Record(RecordedCall::Kind::Clipboard, text);
    if (clipboardHeldElsewhere) return false;
    clipboard = text;
    return true;
  }

  void EndProgram() override { Record(RecordedCall::Kind::End); }

  std::vector<RecordedCall::Kind> Kinds() const {
    std::vector<RecordedCall::Kind> kinds;
    for (const RecordedCall& call : calls) kinds.push_back(call.kind);
    return kinds;
  }

  const RecordedCall* First(RecordedCall::Kind kind) const {
    for (const RecordedCall& call : calls) {
      if (call.kind == kind) return &call;
    }
    return nullptr;
  }

  std::map<ControlId, std::u16string> texts;
  std::optional<std::u16string> promptAnswer;  // unset: OK on the default answer
  std::optional<std::u16string> clipboard;     // unset: never written
  bool clipboardHeldElsewhere = false;         // another program keeps the clipboard
  // A control that changes what is written into it (nullptr: it keeps the text as given).
  std::function<std::u16string(ControlId, std::u16string_view)> writeFilter;
  std::vector<RecordedCall> calls;

 private:
  void Record(RecordedCall::Kind kind, std::u16string_view text = {}, std::u16string_view title = {},
              std::u16string_view extra = {}, std::optional<MessageIcon> icon = std::nullopt) {
    calls.push_back({kind, std::u16string(text), std::u16string(title), std::u16string(extra), icon,
                     texts.at(ControlId::Text2), texts.at(ControlId::Label4)});
  }
};

}  // namespace tarnwick
