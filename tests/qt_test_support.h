// What the Qt tests share: the program's texts as QString, text typed as key presses, and answers
// for the modal dialogs a command opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <string_view>

namespace tarnwick::qt {

inline QString Q(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Types text as key presses carrying that text, whatever its script.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Answers the modal dialogs that commands open, from inside the dialogs' own event loops, in the
// order they open: each answer given to Next takes the next dialog that shows. A dialog of another
// type than the answer expects fails the test and is closed, so that nothing waits on it; an
// answer still waiting when the test ends fails the test. Always answers every dialog instead.
class ModalAnswers {
 public:
  ModalAnswers() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(5);
  }
  ModalAnswers(const ModalAnswers&) = delete;
  ModalAnswers& operator=(const ModalAnswers&) = delete;
  ~ModalAnswers() { EXPECT_TRUE(pending_.empty()) << pending_.size() << " dialog(s) the test waited for never opened"; }

  template <typename T>
  void Next(std::function<void(T*)> answer) {
    pending_.push_back([answer](QWidget* dialog) {
      if (auto* wanted = qobject_cast<T*>(dialog)) {
        answer(wanted);
      } else {
        ADD_FAILURE() << "expected a " << T::staticMetaObject.className() << ", a " << dialog->metaObject()->className()
                      << " titled \"" << dialog->windowTitle().toStdString() << "\" opened";
        dialog->close();
      }
    });
  }

  void Always(std::function<void(QWidget*)> answer) { always_ = std::move(answer); }

  int Answered() const { return answered_; }

 private:
  void Poll() {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || !dialog->isVisible() || dialog->property(kAnswered).toBool()) return;
    std::function<void(QWidget*)> answer = always_;
    if (!answer) {
      if (pending_.empty()) return;
      answer = pending_.front();
      pending_.pop_front();
    }
    dialog->setProperty(kAnswered, true);
    ++answered_;
    answer(dialog);
  }

  static constexpr const char* kAnswered = "answeredByTest";
  QTimer timer_;
  std::deque<std::function<void(QWidget*)>> pending_;
  std::function<void(QWidget*)> always_;
  int answered_ = 0;
};

}  // namespace tarnwick::qt
