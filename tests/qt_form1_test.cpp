// The Qt front end with its real widgets on the offscreen platform: design values read back from
// the widgets, Tab by key presses, every button by a click with the real modal dialog answered.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <memory>

#include "commands.h"
#include "design_pixels.h"
#include "form1_window.h"

namespace tarnwick {
namespace {

QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

// Calls `answer` with the next modal dialog of type T once it is open, from inside its own event
// loop. The returned flag turns true when that happened.
template <typename T>
std::shared_ptr<bool> WhenModalOpens(std::function<void(T*)> answer) {
  auto answered = std::make_shared<bool>(false);
  auto* timer = new QTimer;
  auto deadline = std::make_shared<QDeadlineTimer>(5000);
  QObject::connect(timer, &QTimer::timeout, [=] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      *answered = true;
      answer(dialog);
    } else if (deadline->hasExpired()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
  return answered;
}

// Types text as key presses carrying that text, whatever its script.
void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QAbstractButton* DialogButton(QInputDialog* dialog, QDialogButtonBox::StandardButton which) {
  return dialog->findChild<QDialogButtonBox*>()->button(which);
}

class QtForm1Test : public testing::Test {
 protected:
  void SetUp() override {
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    window = std::make_unique<Form1Window>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  template <typename T>
  T* Widget(ControlId id) {
    return qobject_cast<T*>(window->Control(id));
  }

  void Click(ControlId id) { QTest::mouseClick(Widget<QPushButton>(id), Qt::LeftButton); }

  // Clicks 计算 and answers the prompt with `answer` (OK), or cancels it when `answer` is null.
  // Returns what the prompt showed.
  struct PromptSeen {
    QString title, label, defaultAnswer;
  };
  PromptSeen ComputeWith(const QString* answer) {
    PromptSeen seen;
    auto answered = WhenModalOpens<QInputDialog>([&](QInputDialog* dialog) {
      seen = {dialog->windowTitle(), dialog->labelText(), dialog->textValue()};
      if (answer != nullptr) {
        dialog->findChild<QLineEdit*>()->setText(*answer);
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
      } else {
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
      }
    });
    Click(ControlId::Command1);
    EXPECT_TRUE(*answered) << "the prompt did not open";
    return seen;
  }

  QString Text2() { return Widget<QPlainTextEdit>(ControlId::Text2)->toPlainText(); }
  QString Clipboard() { return QGuiApplication::clipboard()->text(); }

  std::unique_ptr<Form1Window> window;
};

TEST_F(QtForm1Test, BuildsEveryControlAtItsDesignPlaceInPixels) {
  for (const PixelRect& want : kDesignPixelsAt96Dpi) {
    EXPECT_EQ(window->Control(want.id)->geometry(), QRect(want.left, want.top, want.width, want.height))
        << DesignOf(want.id).name;
  }
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick"));
  EXPECT_EQ(window->geometry(), QRect(kClientLeft, kClientTop, kClientWidth, kClientHeight));
}

TEST_F(QtForm1Test, ShowsTheDesignTextsAndFonts) {
  EXPECT_EQ(Widget<QLineEdit>(ControlId::Text1)->text(), "2121");
  EXPECT_EQ(Text2(), "");
  EXPECT_EQ(Widget<QLabel>(ControlId::Label4)->text(), "");
  EXPECT_EQ(Widget<QLabel>(ControlId::Label1)->text(), Q(u"端口："));
  EXPECT_EQ(Widget<QLabel>(ControlId::Label2)->text(), Q(u"ftp连接地址："));
  EXPECT_EQ(Widget<QLabel>(ControlId::Label3)->text(), Q(u"储存："));
  const QStringList captions{Q(u"计算"), Q(u"清除"), Q(u"退出"), Q(u"关于")};
  const ControlId buttons[] = {ControlId::Command1, ControlId::Command2, ControlId::Command3, ControlId::Command4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Widget<QPushButton>(buttons[i])->text(), captions[i]);

  auto* combo = Widget<QComboBox>(ControlId::Combo1);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(combo->currentText(), Q(u"内存卡"));
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), Q(u"内存卡"));
  EXPECT_EQ(combo->itemText(1), Q(u"手机内存"));
  EXPECT_EQ(combo->itemText(2), Q(u"其它"));

  const QFont text1Font = Widget<QLineEdit>(ControlId::Text1)->font();
  EXPECT_EQ(text1Font.families().value(0), Q(u"宋体"));
  EXPECT_DOUBLE_EQ(text1Font.pointSizeF(), 10.5);
  EXPECT_EQ(text1Font.weight(), QFont::Normal);
  EXPECT_FALSE(text1Font.italic() || text1Font.underline() || text1Font.strikeOut());
  for (ControlId label : {ControlId::Label1, ControlId::Label2, ControlId::Label3}) {
    EXPECT_DOUBLE_EQ(window->Control(label)->font().pointSizeF(), 12.0);
    EXPECT_EQ(window->Control(label)->font().families().value(0), Q(u"宋体"));
  }

  auto* text2 = Widget<QPlainTextEdit>(ControlId::Text2);
  EXPECT_EQ(text2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(text2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(text2->isReadOnly());
}

TEST_F(QtForm1Test, ShowsTheProgramIconAtSmallAndLargeSizes) {
  const QIcon icon = window->windowIcon();
  const QList<QSize> sizes = icon.availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_TRUE(sizes.contains(QSize(48, 48)));
  const QImage large = icon.pixmap(QSize(48, 48)).toImage();
  ASSERT_EQ(large.size(), QSize(48, 48));
  EXPECT_EQ(large.pixelColor(0, 0), QColor(Qt::white)) << "the white ground";
  EXPECT_EQ(large.pixelColor(22, 31), QColor(Qt::black)) << "the cup";
  EXPECT_EQ(large.pixelColor(22, 4), QColor(0xff, 0x8c, 0x00)) << "the outer arc";
}

TEST_F(QtForm1Test, StartsWithTheFocusInText1AndTabFollowsTheTabIndexes) {
  EXPECT_EQ(QApplication::focusWidget(), window->Control(ControlId::Text1));
  for (ControlId next : kTabWalkFromText1) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    // The editable combo box gives its focus to its own line edit.
    const bool inside = focused == window->Control(next) || window->Control(next)->isAncestorOf(focused);
    EXPECT_TRUE(inside) << "expected " << DesignOf(next).name << ", focus is on "
                        << (focused ? focused->metaObject()->className() : "nothing");
  }
  EXPECT_EQ(Text2(), "") << "Tab in Text2 moves on and inserts no tab";
}

TEST_F(QtForm1Test, EnterAndEscRunNoCommand) {
  // Any dialog a key opens is noted and closed, so a wrong binding fails rather than hangs.
  QStringList opened;
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [&opened] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      opened << dialog->windowTitle();
      dialog->close();
    }
  });
  watchdog.start(5);
  for (ControlId id : {ControlId::Text1, ControlId::Text2, ControlId::Combo1, ControlId::Command1,
                       ControlId::Command2, ControlId::Command3, ControlId::Command4}) {
    QWidget* target = window->Control(id)->focusProxy() ? window->Control(id)->focusProxy() : window->Control(id);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      target->setFocus();
      QTest::keyClick(target, key);
      QTest::qWait(20);
      EXPECT_TRUE(opened.isEmpty()) << DesignOf(id).name << " ran a command on key " << key;
      opened.clear();
    }
  }
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Widget<QLabel>(ControlId::Label4)->text(), "");
  EXPECT_EQ(Clipboard(), "held before");
  EXPECT_EQ(Widget<QComboBox>(ControlId::Combo1)->count(), 3) << "Enter adds nothing to the list";
}

TEST_F(QtForm1Test, ComputeWithTheDefaultAnswerShowsAndCopiesTheAddress) {
  Widget<QPlainTextEdit>(ControlId::Text2)->setPlainText("typed by hand");
  QString text2WhilePrompting = "not seen";
  auto answered = WhenModalOpens<QInputDialog>([&](QInputDialog* dialog) {
    text2WhilePrompting = Text2();
    EXPECT_EQ(dialog->windowTitle(), Q(kPromptTitle));
    EXPECT_EQ(dialog->labelText(), Q(kPromptMessage));
    EXPECT_EQ(dialog->textValue(), Q(kDefaultPrefix));
    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  });
  Click(ControlId::Command1);
  ASSERT_TRUE(*answered);
  EXPECT_EQ(text2WhilePrompting, "");
  const QString expected = Q(kDefaultPrefix) + "2121/sdcard1/";
  EXPECT_EQ(Text2(), expected);
  EXPECT_EQ(Clipboard(), expected);
}

TEST_F(QtForm1Test, StorageChoiceIsTheComboTextTypedOrPicked) {
  auto* combo = Widget<QComboBox>(ControlId::Combo1);
  const QString prefix = "ftp://10.1.2.3:";

  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);  // picks the next entry, 手机内存
  ComputeWith(&prefix);
  EXPECT_EQ(Clipboard(), "ftp://10.1.2.3:2121/sdcard0/");

  combo->lineEdit()->selectAll();
  TypeText(combo->lineEdit(), Q(u"内存卡 "));
  ComputeWith(&prefix);
  EXPECT_EQ(combo->currentText(), Q(u"内存卡 ")) << "typed text stays in the field";
  EXPECT_EQ(Clipboard(), "ftp://10.1.2.3:2121/");

  combo->lineEdit()->selectAll();
  TypeText(combo->lineEdit(), Q(u"内"));
  ComputeWith(&prefix);
  EXPECT_EQ(combo->currentText(), Q(u"内")) << "nothing completes what was typed";
  EXPECT_EQ(Clipboard(), "ftp://10.1.2.3:2121/");

  combo->lineEdit()->selectAll();
  TypeText(combo->lineEdit(), Q(u"手机内存"));
  Widget<QLineEdit>(ControlId::Text1)->setText("9999");
  ComputeWith(&prefix);
  EXPECT_EQ(Clipboard(), "ftp://10.1.2.3:9999/sdcard0/");
}

TEST_F(QtForm1Test, CancelShowsTheErrorBoxAndLeavesText2EmptyAndTheClipboardAlone) {
  const QString prefix = "ftp://10.1.2.3:";
  ComputeWith(&prefix);
  QGuiApplication::clipboard()->setText("someone else's");

  for (bool cancel : {true, false}) {
    bool sawError = false;
    WhenModalOpens<QInputDialog>([&](QInputDialog* dialog) {
      WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
        sawError = true;
        EXPECT_EQ(box->windowTitle(), Q(kErrorTitle));
        EXPECT_EQ(box->text(), Q(kEmptyPrefixMessage));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        QTest::mouseClick(box->button(cancel ? QMessageBox::Cancel : QMessageBox::Ok), Qt::LeftButton);
      });
      if (cancel) {
        dialog->close();  // as by its frame
      } else {
        dialog->findChild<QLineEdit*>()->clear();
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
      }
    });
    Click(ControlId::Command1);
    EXPECT_TRUE(sawError);
    EXPECT_EQ(Text2(), "");
    EXPECT_EQ(Clipboard(), "someone else's");
    EXPECT_EQ(Widget<QLineEdit>(ControlId::Text1)->text(), "2121");
  }
}

TEST_F(QtForm1Test, ALongAddressWrapsInText2AndReachesTheClipboardWhole) {
  const QString prefix = "ftp://192.168.100.200:";
  Widget<QLineEdit>(ControlId::Text1)->setText("21212121");
  ComputeWith(&prefix);
  const QString expected = "ftp://192.168.100.200:21212121/sdcard1/";
  EXPECT_EQ(Clipboard(), expected);
  EXPECT_FALSE(Clipboard().contains('\n'));
  auto* text2 = Widget<QPlainTextEdit>(ControlId::Text2);
  EXPECT_EQ(text2->toPlainText(), expected);
  EXPECT_GT(text2->document()->firstBlock().layout()->lineCount(), 1) << "the address wraps";
}

TEST_F(QtForm1Test, AboutShowsTheInstructionsBehindItsBoxAndKeepsThem) {
  auto* label4 = Widget<QLabel>(ControlId::Label4);
  for (QMessageBox::StandardButton closer : {QMessageBox::Ok, QMessageBox::Cancel}) {
    QString labelWhileOpen;
    auto answered = WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
      labelWhileOpen = label4->text();
      EXPECT_EQ(box->windowTitle(), Q(kAboutTitle));
      EXPECT_EQ(box->icon(), QMessageBox::Information);
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
      EXPECT_TRUE(box->text().contains(Q(u"保留所有权利")));
      QTest::mouseClick(box->button(closer), Qt::LeftButton);
    });
    Click(ControlId::Command4);
    ASSERT_TRUE(*answered);
    EXPECT_EQ(labelWhileOpen, Q(kInstructions));
    EXPECT_EQ(label4->text(), Q(kInstructions));
  }
  EXPECT_TRUE(label4->wordWrap());
  const int wrappedHeight = label4->heightForWidth(label4->width());
  EXPECT_GT(wrappedHeight, label4->fontMetrics().height() * 2) << "the instructions wrap over several lines";
  EXPECT_LE(wrappedHeight, label4->height()) << "all of the instructions fit in the label";
}

TEST_F(QtForm1Test, ClearEmptiesTheOutputsButNotTheClipboard) {
  const QString prefix = "ftp://10.1.2.3:";
  ComputeWith(&prefix);
  WhenModalOpens<QMessageBox>([](QMessageBox* box) { box->accept(); });
  Click(ControlId::Command4);
  ASSERT_NE(Text2(), "");
  Click(ControlId::Command2);
  EXPECT_EQ(Text2(), "");
  EXPECT_EQ(Widget<QLabel>(ControlId::Label4)->text(), "");
  EXPECT_EQ(Clipboard(), "ftp://10.1.2.3:2121/sdcard1/");
  EXPECT_EQ(Widget<QLineEdit>(ControlId::Text1)->text(), "2121");
}

TEST_F(QtForm1Test, ResizingAndMaximisingMoveNoControl) {
  std::vector<QRect> before;
  for (const ControlDesign& design : Form1Design().controls) before.push_back(window->Control(design.id)->geometry());
  for (const QSize size : {QSize(800, 600), QSize(120, 90)}) {
    window->resize(size);
    QTest::qWait(10);
    std::size_t i = 0;
    for (const ControlDesign& design : Form1Design().controls) {
      EXPECT_EQ(window->Control(design.id)->geometry(), before[i++]) << design.name;
    }
  }
  window->showMaximized();
  QTest::qWait(10);
  EXPECT_EQ(window->Control(ControlId::Command1)->geometry(), before[4]);
}

TEST_F(QtForm1Test, InputsAreLabelledForScreenReaders) {
  const std::pair<ControlId, ControlId> labelled[] = {
      {ControlId::Text1, ControlId::Label1}, {ControlId::Text2, ControlId::Label2}, {ControlId::Combo1, ControlId::Label3}};
  for (const auto& [input, label] : labelled) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window->Control(input));
    ASSERT_NE(accessible, nullptr);
    bool found = false;
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label)) {
      found = found || other->object() == window->Control(label);
    }
    EXPECT_TRUE(found) << DesignOf(label).name << " labels " << DesignOf(input).name;
    // Text boxes carry the label as their name; a combo box's name is its current text on Linux.
    if (input != ControlId::Combo1) {
      EXPECT_EQ(accessible->text(QAccessible::Name), Q(DesignOf(label).text)) << DesignOf(input).name;
    }
  }
}

TEST_F(QtForm1Test, ExitEndsTheEventLoopAndClosesTheWindow) {
  QTimer::singleShot(0, [this] { Click(ControlId::Command3); });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });  // a guard, should Exit not end it
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tarnwick
