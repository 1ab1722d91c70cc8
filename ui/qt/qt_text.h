// Passes texts between the program's UTF-16 strings and QString without re-encoding them.
#pragma once

#include <QString>
#include <QStringView>
#include <limits>
#include <string>
#include <string_view>

namespace tarnwick::qt {

// The maximum length for a QLineEdit that takes text of any length: it cuts at 32,767 characters
// unless told otherwise.
inline constexpr int kNoLengthLimit = std::numeric_limits<int>::max();

inline QString ToQString(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

inline std::u16string FromQString(const QString& text) { return text.toStdU16String(); }

}  // namespace tarnwick::qt
