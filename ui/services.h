// What the commands ask of the desktop: the window's texts, a prompt, a message box, the
// clipboard and ending the program. Each front end implements it over its own toolkit.
#pragma once

#include <string>
#include <string_view>

#include "form1_design.h"

namespace tarnwick {

enum class MessageIcon { Error, Information };

class Services {
 public:
  virtual ~Services() = default;

  // The current text of a text box, of the combo box's text field, or a label's caption.
  virtual std::u16string ReadText(ControlId control) = 0;
  // Replaces that text at once.
  virtual void WriteText(ControlId control, std::u16string_view text) = 0;

  // A modal prompt with OK and Cancel whose answer field starts with defaultAnswer. Returns the
  // field's text on OK; the empty text on Cancel or when the prompt is closed by its frame.
  virtual std::u16string Prompt(std::u16string_view message, std::u16string_view title,
                                std::u16string_view defaultAnswer) = 0;

  // A modal message box with the icon and the buttons OK (the default) and Cancel. Returns when
  // the user closes it, whichever way.
  virtual void ShowMessage(std::u16string_view message, std::u16string_view title, MessageIcon icon) = 0;

  // Empties the clipboard of every format and puts the text on it as plain text. False when the
  // clipboard could not be had (another program keeps it) and nothing was put on it.
  virtual bool PutOnClipboard(std::u16string_view text) = 0;

  // Closes the window and ends the program, asking nothing.
  virtual void EndProgram() = 0;
};

}  // namespace tarnwick
