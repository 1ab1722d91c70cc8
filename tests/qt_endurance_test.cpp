// 1,000 rounds of 计算, 清除 and 关于 through the real widgets and dialogs on Qt's offscreen
// platform: the program's memory must stay flat. Prints the figures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <string>

#include "form1_window.h"
#include "qt_test_support.h"

namespace tarnwick::qt {
namespace {

// AddressSanitizer holds freed memory back in quarantine, so resident memory grows by design;
// there LeakSanitizer watches for leaks instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Resident memory of this process, in KiB.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

TEST(QtEndurance, AThousandRoundsKeepMemoryFlat) {
  Form1Window window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // Every dialog that opens is answered with OK as soon as it shows.
  ModalAnswers answers;
  answers.Always([](QWidget* dialog) {
    if (auto* prompt = qobject_cast<QInputDialog*>(dialog)) {
      prompt->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      box->button(QMessageBox::Ok)->click();
    }
  });

  const auto button = [&window](ControlId id) { return static_cast<QPushButton*>(window.Control(id)); };
  const auto round = [&] {
    QTest::mouseClick(button(ControlId::Command1), Qt::LeftButton);
    QTest::mouseClick(button(ControlId::Command2), Qt::LeftButton);
    QTest::mouseClick(button(ControlId::Command4), Qt::LeftButton);
  };
  constexpr int kWarmUp = 100, kRounds = 1000;
  for (int i = 0; i < kWarmUp; ++i) round();
  QCoreApplication::processEvents();
  const long afterWarmUp = ResidentKiB();
  for (int i = kWarmUp; i < kRounds; ++i) round();
  QCoreApplication::processEvents();
  const long atEnd = ResidentKiB();

  EXPECT_EQ(answers.Answered(), 2 * kRounds) << "each round answers the prompt and the About box";
  std::printf("resident memory after %d rounds: %ld KiB; after %d: %ld KiB (%+ld KiB)\n", kWarmUp, afterWarmUp, kRounds,
              atEnd, atEnd - afterWarmUp);
  if (!kAddressSanitizer) {
    EXPECT_LT(atEnd - afterWarmUp, 1024) << "memory grows with use";
  }
}

}  // namespace
}  // namespace tarnwick::qt
