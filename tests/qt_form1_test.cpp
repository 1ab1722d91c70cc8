// The Qt front end with its real widgets on the offscreen platform: design values read back from
// the widgets, Tab by key presses, every button by a click with the real modal dialog answered.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <memory>

#include "commands.h"
#include "design_pixels.h"
#include "form1_window.h"
#include "qt_test_support.h"

namespace tarnwick {
namespace {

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
    answers.Next<QInputDialog>([&](QInputDialog* dialog) {
      seen = {dialog->windowTitle(), dialog->labelText(), dialog->textValue()};
      if (answer != nullptr) {
        dialog->findChild<QLineEdit*>()->setText(*answer);
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
      } else {
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
      }
    });
    Click(ControlId::Command1);
    return seen;
  }

  QString Text2() { return Widget<QPlainTextEdit>(ControlId::Text2)->toPlainText(); }
  QString Clipboard() { return QGuiApplication::clipboard()->text(); }

  ModalAnswers answers;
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
  answers.Always([&opened](QWidget* dialog) {
    opened << dialog->windowTitle();
    dialog->close();
  });
  // Each command would show: 计算 empties Text2 and opens the prompt, 清除 empties Text2 and
  // Label4, 关于 writes Label4 and opens its box, 退出 closes the window.
  auto* text2 = Widget<QPlainTextEdit>(ControlId::Text2);
  auto* label4 = Widget<QLabel>(ControlId::Label4);
  for (ControlId id : {ControlId::Text1, ControlId::Text2, ControlId::Combo1, ControlId::Command1, ControlId::Command2,
                       ControlId::Command3, ControlId::Command4}) {
    QWidget* target = window->Control(id)->focusProxy() ? window->Control(id)->focusProxy() : window->Control(id);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      text2->setPlainText("filled");
      label4->setText("filled");
      target->setFocus();
      QTest::keyClick(target, key);
      QCoreApplication::sendPostedEvents();
      const std::string what = std::string(DesignOf(id).name) + ", key " + QKeySequence(key).toString().toStdString();
      EXPECT_TRUE(opened.isEmpty()) << what << " opened " << opened.join(", ").toStdString();
      EXPECT_TRUE(window->isVisible()) << what;
      if (id == ControlId::Text2 && key != Qt::Key_Escape) {
        EXPECT_EQ(Text2(), "\nfilled") << what << " starts a new line in Text2";
      } else {
        EXPECT_EQ(Text2(), "filled") << what;
      }
      EXPECT_EQ(label4->text(), "filled") << what;
      opened.clear();
    }
  }
  EXPECT_EQ(Clipboard(), "held before");
  EXPECT_EQ(Widget<QComboBox>(ControlId::Combo1)->count(), 3) << "Enter adds nothing to the list";
}

TEST_F(QtForm1Test, ComputeWithTheDefaultAnswerShowsAndCopiesTheAddress) {
  // Another program's text beside data of another kind: Compute leaves only its address.
  auto* other = new QMimeData;
  other->setText("another program's");
  other->setHtml("<b>another program's</b>");
  other->setData("application/x-tarnwick-test", "other");
  QGuiApplication::clipboard()->setMimeData(other);

  Widget<QPlainTextEdit>(ControlId::Text2)->setPlainText("typed by hand");
  QString text2WhilePrompting = "not seen";
  answers.Next<QInputDialog>([&](QInputDialog* dialog) {
    text2WhilePrompting = Text2();
    EXPECT_EQ(dialog->windowTitle(), Q(kPromptTitle));
    EXPECT_EQ(dialog->labelText(), Q(kPromptMessage));
    EXPECT_EQ(dialog->textValue(), Q(kDefaultPrefix));
    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  });
  Click(ControlId::Command1);
  EXPECT_EQ(text2WhilePrompting, "");
  const QString expected = Q(kDefaultPrefix) + "2121/sdcard1/";
  EXPECT_EQ(Text2(), expected);
  EXPECT_EQ(Clipboard(), expected);
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  EXPECT_FALSE(now->hasHtml()) << "the clipboard was emptied of every format first";
  EXPECT_FALSE(now->hasFormat("application/x-tarnwick-test")) << "the clipboard was emptied of every format first";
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

// The prompt refused in each way a user can: Cancel, its frame's close button, OK on an emptied
// answer. Each shows the error box, whichever button closes it, and leaves Text2 empty and the
// clipboard alone.
TEST_F(QtForm1Test, ARefusedPromptShowsTheErrorBoxAndLeavesText2EmptyAndTheClipboardAlone) {
  struct Way {
    const char* name;
    std::function<void(QInputDialog*)> refuse;
    QMessageBox::StandardButton errorBoxCloser;
  };
  const Way ways[] = {
      {"Cancel",
       [](QInputDialog* prompt) { QTest::mouseClick(DialogButton(prompt, QDialogButtonBox::Cancel), Qt::LeftButton); },
       QMessageBox::Ok},
      {"the frame", [](QInputDialog* prompt) { prompt->close(); }, QMessageBox::Cancel},
      {"OK on an emptied answer",
       [](QInputDialog* prompt) {
         prompt->findChild<QLineEdit*>()->clear();
         QTest::mouseClick(DialogButton(prompt, QDialogButtonBox::Ok), Qt::LeftButton);
       },
       QMessageBox::Ok},
  };
  for (const Way& way : ways) {
    Widget<QPlainTextEdit>(ControlId::Text2)->setPlainText("ftp://10.0.0.1:2121/sdcard1/");
    QGuiApplication::clipboard()->setText("someone else's");
    bool sawError = false;
    answers.Next<QInputDialog>([&](QInputDialog* prompt) {
      answers.Next<QMessageBox>([&](QMessageBox* box) {
        sawError = true;
        EXPECT_EQ(box->windowTitle(), Q(kErrorTitle));
        EXPECT_EQ(box->text(), Q(kEmptyPrefixMessage));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        QTest::mouseClick(box->button(way.errorBoxCloser), Qt::LeftButton);
      });
      way.refuse(prompt);
    });
    Click(ControlId::Command1);
    EXPECT_TRUE(sawError) << way.name;
    EXPECT_EQ(Text2(), "") << way.name;
    EXPECT_EQ(Clipboard(), "someone else's") << way.name;
    EXPECT_EQ(Widget<QLineEdit>(ControlId::Text1)->text(), "2121") << way.name;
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
    answers.Next<QMessageBox>([&](QMessageBox* box) {
      labelWhileOpen = label4->text();
      EXPECT_EQ(box->windowTitle(), Q(kAboutTitle));
      EXPECT_EQ(box->icon(), QMessageBox::Information);
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
      EXPECT_TRUE(box->text().contains(Q(u"保留所有权利")));
      QTest::mouseClick(box->button(closer), Qt::LeftButton);
    });
    Click(ControlId::Command4);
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
  answers.Next<QMessageBox>([](QMessageBox* box) { box->accept(); });
  Click(ControlId::Command4);
  ASSERT_EQ(Text2(), "ftp://10.1.2.3:2121/sdcard1/");
  ASSERT_EQ(Widget<QLabel>(ControlId::Label4)->text(), Q(kInstructions));
  Click(ControlId::Command2);
  EXPECT_EQ(Text2(), "");
  EXPECT_EQ(Widget<QLabel>(ControlId::Label4)->text(), "");
  EXPECT_EQ(Clipboard(), "ftp://10.1.2.3:2121/sdcard1/");
  EXPECT_EQ(Widget<QLineEdit>(ControlId::Text1)->text(), "2121");
}

TEST_F(QtForm1Test, ResizingAndMaximisingMoveNoControl) {
  std::vector<QRect> before;
  for (const ControlDesign& design : Form1Design().controls) before.push_back(window->Control(design.id)->geometry());
  const auto expectNoControlMoved = [&](const std::string& after) {
    std::size_t i = 0;
    for (const ControlDesign& design : Form1Design().controls) {
      EXPECT_EQ(window->Control(design.id)->geometry(), before[i++]) << design.name << " after " << after;
    }
  };
  for (const QSize size : {QSize(700, 500), QSize(120, 90)}) {
    window->resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; })) << "the window was not resized";
    expectNoControlMoved(std::to_string(size.width()) + " × " + std::to_string(size.height()));
  }
  window->showMaximized();
  const QSize screen = window->screen()->availableGeometry().size();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && window->frameGeometry().size() == screen; }))
      << "the window was not maximised";
  expectNoControlMoved("maximising");
}

TEST_F(QtForm1Test, InputsAreLabelledForScreenReaders) {
  const std::pair<ControlId, ControlId> labelled[] = {{ControlId::Text1, ControlId::Label1},
                                                      {ControlId::Text2, ControlId::Label2},
                                                      {ControlId::Combo1, ControlId::Label3}};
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
