// The Qt front end with its real widgets on the offscreen platform: design values read back from
// the widgets, Tab by key presses, every button by a click with the real modal dialog answered.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontInfo>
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
#include "exact_text_edit.h"
#include "expected_pixels.h"
#include "form1_window.h"
#include "qt_test_support.h"

namespace tarnwick::qt {
namespace {

// QInputDialog offers no accessor for its buttons, so they are reached through the button box it
// holds as a child.
QAbstractButton* DialogButton(QInputDialog* dialog, QDialogButtonBox::StandardButton which) {
  return dialog->findChild<QDialogButtonBox*>()->button(which);
}

// Each test gets a new window, shown and active before it starts, so focus and key tests begin
// from the same state.
class QtForm1Test : public testing::Test {
 protected:
  void SetUp() override {
    // A known clipboard text lets a test tell whether a command wrote to the clipboard or left it
    // alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    window = std::make_unique<Form1Window>();
    window->show();
    // Key clicks go to the active window, so a window that never activates would make every later
    // check meaningless; the assertion stops the test there.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  template <typename T>
  T* Widget(ControlId id) {
    // qobject_cast yields null when the control is not a T.
    return qobject_cast<T*>(window->Control(id));
  }

  // A real mouse click, so the command runs as it would for a user. A dialog it opens runs modally
  // inside this call, so its answer must already be queued in answers.
  void Click(ControlId id) { QTest::mouseClick(Widget<QPushButton>(id), Qt::LeftButton); }

  // Clicks 计算 and answers the prompt with `answer` (OK), or cancels it when `answer` is null.
  // Returns what the prompt showed.
  struct PromptSeen {
    // What the prompt showed when it opened, read before the answer is written into it.
    QString title, label, defaultAnswer;
  };
  // The handler is queued before the click because the prompt opens inside the click. A pointer
  // rather than a string lets null mean Cancel while an empty string can still be sent as an
  // answer.
  PromptSeen ComputeWith(const QString* answer) {
    PromptSeen seen;
    answers.Next<QInputDialog>([&](QInputDialog* dialog) {
      // Read before setText, so defaultAnswer is the prompt's own pre-filled value.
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

  // Read through ExactText, not toPlainText, so characters a text document converts come back as
  // written, as the Text2 test checks.
  QString Text2() { return ExactText(*Widget<QPlainTextEdit>(ControlId::Text2)); }
  QString Clipboard() { return QGuiApplication::clipboard()->text(); }

  // Declared before window, so members are destroyed in reverse order and the window goes first,
  // while answers still exists.
  ModalAnswers answers;
  std::unique_ptr<Form1Window> window;
};

TEST_F(QtForm1Test, BuildsEveryControlAtItsDesignPlaceInPixels) {
  // The design table is in pixels at 96 DPI, and each control's geometry must match it exactly.
  for (const ExpectedRect& want : kDesignPixelsAt96Dpi) {
    EXPECT_EQ(window->Control(want.id)->geometry(), QRect(want.left, want.top, want.width, want.height))
        << DesignOf(want.id).name;
  }
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick"));
  // size() is the client area, without the frame, so it equals the design width and height.
  EXPECT_EQ(window->size(), QSize(kClientWidth, kClientHeight));
}

// At its design place where the whole window fits on its screen; otherwise moved just enough. The
// offscreen platform's screen is 800 × 800, too narrow for the design place (502 + 343 > 800):
// the window moves left to the screen's edge and keeps its height's place.
TEST_F(QtForm1Test, OpensWholeOnItsScreenMovedJustEnough) {
  // The work area: the screen minus any panels, the same role FitInWorkArea's work area plays.
  const QRect area = window->screen()->availableGeometry();
  const QRect design(kClientLeft, kClientTop, kClientWidth, kClientHeight);
  ASSERT_EQ(area, QRect(0, 0, 800, 800)) << "the offscreen platform's screen";
  // frameGeometry includes the frame and caption, unlike geometry(), so the whole window is what
  // must fit.
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << "the whole window, frame included, on the screen";
  // x + width rather than QRect::right(), which is one less: a right edge of exactly 800 means the
  // window moved no further than needed.
  EXPECT_EQ(frame.x() + frame.width(), 800) << "moved left just enough";
  EXPECT_EQ(window->geometry().top(), kClientTop) << "the top stays: it fits there";
  EXPECT_EQ(window->size(), design.size());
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
  // Editable, so a storage name not in the list can be typed, as the storage test relies on.
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(combo->currentText(), Q(u"内存卡"));
  // Asserted so the item reads below stay in range.
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), Q(u"内存卡"));
  EXPECT_EQ(combo->itemText(1), Q(u"手机内存"));
  EXPECT_EQ(combo->itemText(2), Q(u"其它"));

  // Every text is written in a Song face: 宋体 where the desktop has it, else one with its metrics
  // (AR PL UMing on Debian).
  const QStringList songFaces{Q(u"宋体"), "SimSun", "NSimSun", "AR PL UMing CN", "AR PL SungtiL GB"};
  const QFont text1Font = Widget<QLineEdit>(ControlId::Text1)->font();
  // QFontInfo gives the face actually resolved, not the one asked for, so a Song face standing in
  // for 宋体 passes. The message shows the resolved family on failure.
  EXPECT_TRUE(songFaces.contains(QFontInfo(text1Font).family())) << QFontInfo(text1Font).family().toStdString();
  EXPECT_DOUBLE_EQ(text1Font.pointSizeF(), 10.5);
  EXPECT_EQ(text1Font.weight(), QFont::Normal);
  EXPECT_FALSE(text1Font.italic() || text1Font.underline() || text1Font.strikeOut());
  for (ControlId label : {ControlId::Label1, ControlId::Label2, ControlId::Label3}) {
    EXPECT_DOUBLE_EQ(window->Control(label)->font().pointSizeF(), 12.0);
    EXPECT_TRUE(songFaces.contains(QFontInfo(window->Control(label)->font()).family()));
  }

  auto* text2 = Widget<QPlainTextEdit>(ControlId::Text2);
  // Both scroll bars off: a long address wraps inside Text2 instead of scrolling, as the wrapping
  // test expects.
  EXPECT_EQ(text2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(text2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // Not read-only: the user may type into Text2, and the Enter test relies on that.
  EXPECT_FALSE(text2->isReadOnly());
}

TEST_F(QtForm1Test, ShowsTheProgramIconAtSmallAndLargeSizes) {
  // The icon follows the window's first frame.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->windowIcon().isNull(); }));
  const QIcon icon = window->windowIcon();
  const QList<QSize> sizes = icon.availableSizes();
  // Both a small and a large size are offered, so a small and a large rendering each have an image
  // of their own.
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_TRUE(sizes.contains(QSize(48, 48)));
  const QImage large = icon.pixmap(QSize(48, 48)).toImage();
  // Checked first so the pixel reads below stay inside the image.
  ASSERT_EQ(large.size(), QSize(48, 48));
  EXPECT_EQ(large.pixelColor(0, 0), QColor(Qt::white)) << "the white ground";
  EXPECT_EQ(large.pixelColor(22, 31), QColor(Qt::black)) << "the cup";
  EXPECT_EQ(large.pixelColor(22, 4), QColor(0xff, 0x8c, 0x00)) << "the outer arc";
}

TEST_F(QtForm1Test, StartsWithTheFocusInText1AndTabFollowsTheTabIndexes) {
  EXPECT_EQ(QApplication::focusWidget(), window->Control(ControlId::Text1));
  for (ControlId next : kTabWalkFromText1) {
    // Each Tab goes to whichever widget holds the focus, as a keyboard would deliver it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    // The editable combo box gives its focus to its own line edit.
    const bool inside = focused == window->Control(next) || window->Control(next)->isAncestorOf(focused);
    EXPECT_TRUE(inside) << "expected " << DesignOf(next).name << ", focus is on "
                        << (focused ? focused->metaObject()->className() : "nothing");
  }
  // A QPlainTextEdit types a tab on Tab unless it is set to move the focus. An empty Text2 shows
  // the walk passed through it without typing.
  EXPECT_EQ(Text2(), "") << "Tab in Text2 moves on and inserts no tab";
}

TEST_F(QtForm1Test, ShiftTabWalksTheTabOrderBackwards) {
  // i-- > 0 runs i from size − 1 down to 0 without unsigned wrap-around. The first press wraps
  // from Text1 to the last entry, and the last press lands on entry 0, which the check after the
  // loop expects to be Text1.
  for (std::size_t i = expected::kTabOrder.size(); i-- > 0;) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget* focused = QApplication::focusWidget();
    const ControlId want = expected::kTabOrder[i];
    const bool inside = focused == window->Control(want) || window->Control(want)->isAncestorOf(focused);
    EXPECT_TRUE(inside) << "expected " << expected::Of(want).name << ", focus is on "
                        << (focused ? focused->metaObject()->className() : "nothing");
  }
  EXPECT_EQ(QApplication::focusWidget(), window->Control(ControlId::Text1)) << "back where it started";
  EXPECT_EQ(Text2(), "") << "Shift+Tab in Text2 moves on and inserts no tab";
}

// The widget that has the keyboard for a control (the editable combo box's is its line edit).
QWidget* KeyboardTarget(QWidget* control) { return control->focusProxy() ? control->focusProxy() : control; }

// True also when the focus sits in a child, as the editable combo box's line edit does.
bool FocusIsIn(QWidget* control) {
  QWidget* focused = QApplication::focusWidget();
  return focused == control || control->isAncestorOf(focused);
}

// Enter and Space press the push button that has the focus. Otherwise Enter runs nothing (in
// Text2 it starts a new line), and Esc runs nothing anywhere: the form has no default and no
// cancel button.
TEST_F(QtForm1Test, EnterAndSpacePressTheFocusedButtonAndNoOtherKeyRunsACommand) {
  // Every dialog that opens is noted and closed: the prompt refused, the error box, the About box.
  QStringList opened;
  // Always answers every dialog in this test. Closing the prompt refuses it, so the error box that
  // follows is noted and closed too.
  answers.Always([&opened](QWidget* dialog) {
    opened << dialog->windowTitle();
    dialog->close();
  });
  auto* text2 = Widget<QPlainTextEdit>(ControlId::Text2);
  auto* label4 = Widget<QLabel>(ControlId::Label4);
  // Before each key, both outputs are refilled and the list is cleared, so each key's effect is
  // seen alone. The key goes to the keyboard target so the combo box receives it in its line edit.
  const auto press = [&](ControlId id, Qt::Key key) {
    SetExactText(*text2, "filled");
    label4->setText("filled");
    opened.clear();
    QWidget* target = KeyboardTarget(window->Control(id));
    target->setFocus();
    QTest::keyClick(target, key);
    // Delivers events posted while handling the key, so their effects are in place before the
    // checks.
    QCoreApplication::sendPostedEvents();
    return std::string(DesignOf(id).name) + ", key " + QKeySequence(key).toString().toStdString();
  };

  for (ControlId id : {ControlId::Text1, ControlId::Text2, ControlId::Combo1}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      const std::string what = press(id, key);
      EXPECT_TRUE(opened.isEmpty()) << what << " opened " << opened.join(", ").toStdString();
      // Only Text2 takes Return and Enter as a new line. The expected "\nfilled" shows the cursor
      // sits at the start after SetExactText.
      const bool newLine = id == ControlId::Text2 && key != Qt::Key_Escape;
      EXPECT_EQ(ExactText(*text2), newLine ? "\nfilled" : "filled") << what;
      EXPECT_EQ(label4->text(), "filled") << what;
    }
  }
  for (ControlId id : {ControlId::Command1, ControlId::Command2, ControlId::Command3, ControlId::Command4}) {
    const std::string what = press(id, Qt::Key_Escape);
    // Esc on a button must leave both outputs filled, open no dialog and keep the window shown.
    EXPECT_TRUE(opened.isEmpty() && ExactText(*text2) == "filled" && label4->text() == "filled" && window->isVisible())
        << what << " ran a command";
  }
  // An editable QComboBox normally adds its field's text to the list on Enter; a count still 3
  // shows none was added.
  EXPECT_EQ(Widget<QComboBox>(ControlId::Combo1)->count(), 3) << "Enter adds nothing to the list";

  // 退出 comes last: it closes the window.
  for (ControlId id : {ControlId::Command1, ControlId::Command2, ControlId::Command4, ControlId::Command3}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
      // Shown again before each press, since 退出's three presses each hide the window.
      window->show();
      const std::string what = press(id, key);
      switch (id) {
        case ControlId::Command1:  // the prompt, refused, then the error box
          // The prompt is closed and therefore refused, so the error box follows and Text2, though
          // filled, ends empty.
          EXPECT_EQ(opened, QStringList({Q(kPromptTitle), Q(kErrorTitle)})) << what;
          EXPECT_EQ(ExactText(*text2), "") << what;
          break;
        case ControlId::Command2:
          EXPECT_TRUE(opened.isEmpty()) << what;
          EXPECT_EQ(ExactText(*text2), "") << what;
          EXPECT_EQ(label4->text(), "") << what;
          break;
        case ControlId::Command4:
          EXPECT_EQ(opened, QStringList({Q(kAboutTitle)})) << what;
          // About puts the instructions in Label4.
          EXPECT_EQ(label4->text(), Q(kInstructions)) << what;
          break;
        default:
          EXPECT_FALSE(window->isVisible()) << what << " closes the window";
      }
    }
  }
}

TEST_F(QtForm1Test, ArrowKeysOnAButtonMoveTheFocusAlongTheTabOrder) {
  for (ControlId id : {ControlId::Command1, ControlId::Command2, ControlId::Command3, ControlId::Command4}) {
    QWidget* button = window->Control(id);
    // Right and Down should reach the control after the button in tab order; Left and Up the one
    // before.
    const ControlId next = NextInTabOrder(id, 1), previous = NextInTabOrder(id, -1);
    for (const auto& [key, expected] : {std::pair{Qt::Key_Right, next}, std::pair{Qt::Key_Down, next},
                                        std::pair{Qt::Key_Left, previous}, std::pair{Qt::Key_Up, previous}}) {
      button->setFocus();
      QTest::keyClick(button, key);
      // FocusIsIn, since a neighbour may be the combo box, whose line edit takes the focus.
      EXPECT_TRUE(FocusIsIn(window->Control(expected)))
          << QKeySequence(key).toString().toStdString() << " on " << expected::Of(id).name << " should reach "
          << expected::Of(expected).name;
    }
  }
}

TEST_F(QtForm1Test, UpAndDownInCombo1StepFromTheEntryShownAtStart) {
  auto* combo = Widget<QComboBox>(ControlId::Combo1);
  QWidget* field = KeyboardTarget(combo);
  field->setFocus();
  // From 内存卡 at index 0, Down steps to the end and Up steps back, one entry per key.
  for (const auto& [key, shown] : {std::pair{Qt::Key_Down, u"手机内存"}, std::pair{Qt::Key_Down, u"其它"},
                                   std::pair{Qt::Key_Up, u"手机内存"}, std::pair{Qt::Key_Up, u"内存卡"}}) {
    QTest::keyClick(field, key);
    EXPECT_EQ(combo->currentText(), Q(shown));
  }
}

// Combo1's list, opened from the keyboard, is the list Qt gives any editable combo box: the same
// entries drawn the same way as a stock one's beside it. An entry chosen there shows in the field.
TEST_F(QtForm1Test, Combo1sListOpensAsAStockEditableComboBoxsAndAnEntryChosenThereShows) {
  auto* combo = Widget<QComboBox>(ControlId::Combo1);
  // A stock combo box with the same parent, geometry, font, editability and items, so the two
  // lists can be compared image against image.
  QComboBox stock(window.get());
  stock.setGeometry(combo->geometry());
  stock.setFont(combo->font());
  stock.setEditable(true);
  for (int i = 0; i < combo->count(); ++i) stock.addItem(combo->itemText(i));
  stock.show();

  const auto openList = [](QComboBox* box) {
    QWidget* field = KeyboardTarget(box);
    field->setFocus();
    // F4 opens a QComboBox's list from the keyboard.
    QTest::keyClick(field, Qt::Key_F4);
    // The list must be exposed before grab() can capture what it draws.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box->view()->window())) << "F4 opens the list";
    return box->view();
  };
  QAbstractItemView* stockList = openList(&stock);
  const QImage stockLook = stockList->window()->grab().toImage();
  const std::string stockDelegate = stockList->itemDelegate()->metaObject()->className();
  // Closed before Combo1's list opens, so only one list is up at a time.
  stock.hidePopup();

  QAbstractItemView* list = openList(combo);
  ASSERT_EQ(list->model()->rowCount(), 3);
  for (const auto& [row, entry] : {std::pair{0, u"内存卡"}, std::pair{1, u"手机内存"}, std::pair{2, u"其它"}}) {
    EXPECT_EQ(list->model()->index(row, 0).data().toString(), Q(entry));
  }
  EXPECT_EQ(list->itemDelegate()->metaObject()->className(), stockDelegate) << "its entries drawn by the same kind";
  // The lists sit at the same place with the same items and font, so identical drawing gives
  // identical images.
  EXPECT_TRUE(list->window()->grab().toImage() == stockLook) << "drawn as the stock combo box's list";

  // Down moves the highlight from row 0 to row 1 and Return chooses it, closing the list.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible()) << "choosing closes the list";
  EXPECT_EQ(combo->currentText(), Q(u"手机内存"));
}

// Texts longer than 65,536 code units, pasted into each text box, the combo box's field and the
// prompt's field, go in whole and come out whole on the clipboard.
TEST_F(QtForm1Test, TextsOfAnyLengthGoIntoTheControlsWhole) {
  const QString prefix = "ftp://" + QString(70000, u'p') + ":", port(70000, u'8'), storage(70000, u's');
  const auto paste = [](QWidget* target, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    target->setFocus();
    // Ctrl+A selects everything first, so the paste replaces the field's text instead of inserting
    // into it.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
  };
  paste(KeyboardTarget(window->Control(ControlId::Text1)), port);
  paste(KeyboardTarget(window->Control(ControlId::Combo1)), storage);
  paste(window->Control(ControlId::Text2), prefix);
  EXPECT_EQ(Widget<QLineEdit>(ControlId::Text1)->text(), port);
  EXPECT_EQ(Widget<QComboBox>(ControlId::Combo1)->currentText(), storage);
  EXPECT_EQ(Text2(), prefix);

  answers.Next<QInputDialog>([&](QInputDialog* dialog) {
    paste(dialog->findChild<QLineEdit*>(), prefix);
    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  });
  Click(ControlId::Command1);
  // The storage text, 70,000 's', matches no list entry, so no folder follows the port. The
  // address is prefix, then port, then "/".
  EXPECT_EQ(Clipboard(), prefix + port + "/");
}

// Text2 gives back exactly what was written into it, so the clipboard gets exactly the address
// shown, whatever the address holds.
TEST_F(QtForm1Test, Text2GivesBackExactlyWhatWasWrittenOrTyped) {
  // Texts whose line breaks, separators, spaces, surrogate pair or combining mark could be changed
  // on the way in or out of a text document; the empty string is included too.
  const QString awkward[] = {Q(u"a\u00A0b"), "a\r\nb", "a\rb", Q(u"a\u2028b"),   Q(u"a\u2029b"), "a\nb",
                             "a\tb",         "\n",     "a\n",  Q(u"\U0001F4F1"), Q(u"e\u0301"),  ""};
  // The box made by NewExactTextEdit is owned here and freed when the test ends.
  const std::unique_ptr<QPlainTextEdit> box(NewExactTextEdit());
  EXPECT_EQ(ExactText(*box), "") << "a new box";
  for (const QString& text : awkward) {
    SetExactText(*box, text);
    EXPECT_EQ(ExactText(*box), text);
  }
  // What is typed comes back as typed, Enter as a line feed.
  SetExactText(*box, "");
  TypeText(box.get(), Q(u"a\u00A0b"));
  QTest::keyClick(box.get(), Qt::Key_Return);
  TypeText(box.get(), "c");
  // The typed no-break space stays one, and Return becomes a single line feed.
  EXPECT_EQ(ExactText(*box), Q(u"a\u00A0b\nc"));

  for (const QString& text : awkward) {
    const QString prefix = "ftp://" + text + ":";
    ComputeWith(&prefix);
    // Text1's 2121 and Combo1's starting 内存卡 add "2121/sdcard1/" to whatever prefix was given.
    EXPECT_EQ(Clipboard(), prefix + "2121/sdcard1/");
  }
}

TEST_F(QtForm1Test, ComputeWithTheDefaultAnswerShowsAndCopiesTheAddress) {
  // Another program's text beside data of another kind: Compute leaves only its address.
  auto* other = new QMimeData;
  other->setText("another program's");
  other->setHtml("<b>another program's</b>");
  other->setData("application/x-tarnwick-test", "other");
  QGuiApplication::clipboard()->setMimeData(other);

  SetExactText(*Widget<QPlainTextEdit>(ControlId::Text2), "typed by hand");
  QString text2WhilePrompting = "not seen";
  answers.Next<QInputDialog>([&](QInputDialog* dialog) {
    // Read while the prompt is open: Text2 is already empty then, so Compute clears it before
    // asking.
    text2WhilePrompting = Text2();
    EXPECT_EQ(dialog->windowTitle(), Q(kPromptTitle));
    EXPECT_EQ(dialog->labelText(), Q(kPromptMessage));
    EXPECT_EQ(dialog->textValue(), Q(expected::kDefaultPrefix));
    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  });
  Click(ControlId::Command1);
  EXPECT_EQ(text2WhilePrompting, "");
  // With the default answer accepted, the address is the default prefix followed by
  // "2121/sdcard1/" from Text1 and Combo1.
  const QString address = QStringLiteral("ftp://192.168.1.100:2121/sdcard1/");
  EXPECT_EQ(Text2(), address);
  EXPECT_EQ(Clipboard(), address);
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  EXPECT_FALSE(now->hasHtml()) << "the clipboard was emptied of every format first";
  EXPECT_FALSE(now->hasFormat("application/x-tarnwick-test")) << "the clipboard was emptied of every format first";
}

TEST_F(QtForm1Test, StorageChoiceIsTheComboTextTypedOrPicked) {
  auto* combo = Widget<QComboBox>(ControlId::Combo1);
  const QString prefix = "ftp://10.1.2.3:";

  combo->setFocus();
  // Down picks 手机内存, which maps to sdcard0.
  QTest::keyClick(combo, Qt::Key_Down);  // picks the next entry, 手机内存
  ComputeWith(&prefix);
  EXPECT_EQ(Clipboard(), "ftp://10.1.2.3:2121/sdcard0/");

  combo->lineEdit()->selectAll();
  // With a trailing space the text matches no entry exactly, so no folder follows the port.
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
  // The typed 手机内存 matches exactly and gives sdcard0, just as picking it did. The port comes from
  // Text1 at the moment of Compute.
  EXPECT_EQ(Clipboard(), "ftp://10.1.2.3:9999/sdcard0/");
}

// The prompt refused in each way a user can: Cancel, its frame's close button, OK on an emptied
// answer. Each shows the error box, whichever button closes it, and leaves Text2 empty and the
// clipboard alone.
TEST_F(QtForm1Test, ARefusedPromptShowsTheErrorBoxAndLeavesText2EmptyAndTheClipboardAlone) {
  struct Way {
    const char* name;
    std::function<void(QInputDialog*)> refuse;
    // Which button closes the error box; the outcome must not depend on it.
    QMessageBox::StandardButton errorBoxCloser;
  };
  const Way ways[] = {
      {"Cancel",
       [](QInputDialog* prompt) { QTest::mouseClick(DialogButton(prompt, QDialogButtonBox::Cancel), Qt::LeftButton); },
       QMessageBox::Ok},
      {"the frame", [](QInputDialog* prompt) { prompt->close(); }, QMessageBox::Cancel},
      {"OK on an emptied answer",
       [](QInputDialog* prompt) {
         // Emptying the field and pressing OK counts as a refusal, like Cancel.
         prompt->findChild<QLineEdit*>()->clear();
         QTest::mouseClick(DialogButton(prompt, QDialogButtonBox::Ok), Qt::LeftButton);
       },
       QMessageBox::Ok},
  };
  for (const Way& way : ways) {
    // Text2 and the clipboard are filled first, so the test can see that the refusal empties one
    // and leaves the other.
    SetExactText(*Widget<QPlainTextEdit>(ControlId::Text2), "ftp://10.0.0.1:2121/sdcard1/");
    QGuiApplication::clipboard()->setText("someone else's");
    bool sawError = false;
    answers.Next<QInputDialog>([&](QInputDialog* prompt) {
      // Queued from inside the prompt's handler, before the refusal, so it is waiting when the
      // error box opens.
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
    // A refusal must not touch the port either.
    EXPECT_EQ(Widget<QLineEdit>(ControlId::Text1)->text(), "2121") << way.name;
  }
}

TEST_F(QtForm1Test, ALongAddressWrapsInText2AndReachesTheClipboardWhole) {
  const QString prefix = "ftp://192.168.100.200:";
  // An eight-digit port makes the address long enough to wrap in Text2.
  Widget<QLineEdit>(ControlId::Text1)->setText("21212121");
  ComputeWith(&prefix);
  const QString expected = "ftp://192.168.100.200:21212121/sdcard1/";
  EXPECT_EQ(Clipboard(), expected);
  // The wrap exists only on screen; no line break reaches the clipboard.
  EXPECT_FALSE(Clipboard().contains('\n'));
  auto* text2 = Widget<QPlainTextEdit>(ControlId::Text2);
  EXPECT_EQ(text2->toPlainText(), expected);
  // More than one line in the first block's layout means Text2 wrapped the address softly.
  EXPECT_GT(text2->document()->firstBlock().layout()->lineCount(), 1) << "the address wraps";
}

TEST_F(QtForm1Test, AboutShowsTheInstructionsBehindItsBoxAndKeepsThem) {
  auto* label4 = Widget<QLabel>(ControlId::Label4);
  // Either button that closes the About box leaves the instructions in place.
  for (QMessageBox::StandardButton closer : {QMessageBox::Ok, QMessageBox::Cancel}) {
    QString labelWhileOpen;
    answers.Next<QMessageBox>([&](QMessageBox* box) {
      // Read while the box is open: the instructions are set before the box shows.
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
  // The height the wrapped instructions need at Label4's own width must cover more than two lines
  // of text and still fit in the label.
  const int wrappedHeight = label4->heightForWidth(label4->width());
  EXPECT_GT(wrappedHeight, label4->fontMetrics().height() * 2) << "the instructions wrap over several lines";
  EXPECT_LE(wrappedHeight, label4->height()) << "all of the instructions fit in the label";
}

TEST_F(QtForm1Test, ClearEmptiesTheOutputsButNotTheClipboard) {
  const QString prefix = "ftp://10.1.2.3:";
  ComputeWith(&prefix);
  // accept() closes the About box as OK does.
  answers.Next<QMessageBox>([](QMessageBox* box) { box->accept(); });
  Click(ControlId::Command4);
  ASSERT_EQ(Text2(), "ftp://10.1.2.3:2121/sdcard1/");
  ASSERT_EQ(Widget<QLabel>(ControlId::Label4)->text(), Q(kInstructions));
  Click(ControlId::Command2);
  EXPECT_EQ(Text2(), "");
  EXPECT_EQ(Widget<QLabel>(ControlId::Label4)->text(), "");
  // Clear leaves the clipboard holding the address Compute put there.
  EXPECT_EQ(Clipboard(), "ftp://10.1.2.3:2121/sdcard1/");
  EXPECT_EQ(Widget<QLineEdit>(ControlId::Text1)->text(), "2121");
}

TEST_F(QtForm1Test, ResizingAndMaximisingMoveNoControl) {
  std::vector<QRect> before;
  // The controls are read in Form1Design's order, and the lambda walks the same order, so index i
  // pairs each control with its own earlier geometry.
  for (const ControlDesign& design : Form1Design().controls) before.push_back(window->Control(design.id)->geometry());
  const auto expectNoControlMoved = [&](const std::string& after) {
    std::size_t i = 0;
    for (const ControlDesign& design : Form1Design().controls) {
      EXPECT_EQ(window->Control(design.id)->geometry(), before[i++]) << design.name << " after " << after;
    }
  };
  // One size larger and one smaller than the design; neither may move a control.
  for (const QSize size : {QSize(700, 500), QSize(120, 90)}) {
    window->resize(size);
    // The platform may apply a resize later, so the test waits for it before comparing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; })) << "the window was not resized";
    expectNoControlMoved(std::to_string(size.width()) + " × " + std::to_string(size.height()));
  }
  window->showMaximized();
  const QSize screen = window->screen()->availableGeometry().size();
  // Maximised means the whole window, frame included, covers the work area.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && window->frameGeometry().size() == screen; }))
      << "the window was not maximised";
  expectNoControlMoved("maximising");
}

TEST_F(QtForm1Test, InputsAreLabelledForScreenReaders) {
  QAccessibleInterface* form = QAccessible::queryAccessibleInterface(window.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->role(), QAccessible::Window) << "a screen reader meets the window as a window";
  EXPECT_EQ(form->text(QAccessible::Name), QStringLiteral("Tarnwick"));
  const std::pair<ControlId, ControlId> labelled[] = {{ControlId::Text1, ControlId::Label1},
                                                      {ControlId::Text2, ControlId::Label2},
                                                      {ControlId::Combo1, ControlId::Label3}};
  for (const auto& [input, label] : labelled) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window->Control(input));
    ASSERT_NE(accessible, nullptr);
    bool found = false;
    // relations() yields pairs of another interface and its relation; a label is found when one
    // such interface is the label's widget.
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label)) {
      found = found || other->object() == window->Control(label);
    }
    EXPECT_TRUE(found) << DesignOf(label).name << " labels " << DesignOf(input).name;
    // Text boxes carry the label as their name; a combo box's name is its current text on Linux.
    if (input != ControlId::Combo1) {
      // The accessible name is the label's design text.
      EXPECT_EQ(accessible->text(QAccessible::Name), Q(DesignOf(label).text)) << DesignOf(input).name;
    }
  }
}

TEST_F(QtForm1Test, ExitEndsTheEventLoopAndClosesTheWindow) {
  // A zero-delay timer runs once exec() has started the event loop, so the click happens inside
  // that loop.
  QTimer::singleShot(0, [this] { Click(ControlId::Command3); });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });  // a guard, should Exit not end it
  // exec() returning 0 means Exit ended the loop, not the guard, which would return 99.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tarnwick::qt
