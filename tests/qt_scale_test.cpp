// Form1 on a denser screen: run with QT_SCALE_FACTOR set (1.5 and 2 in the test list), on the
// offscreen platform. Controls keep their design places in device-independent pixels, so they
// grow with the screen; the texts are drawn at the screen's density and must grow with them, and
// every caption must still fit its control, whatever rounding the denser fonts bring.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "expected_pixels.h"
#include "form1_window.h"
#include "qt_test_support.h"

namespace tarnwick::qt {
namespace {

// The scale the test was started with.
double Scale() {
  bool ok = false;
  const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  return ok ? scale : 1.0;
}

// Height in device pixels of what is drawn on the image, i.e. of the rows holding any pixel
// unlike the top-left one (the background).
int InkHeight(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  int top = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
  }
  return top < 0 ? 0 : bottom - top + 1;
}

class QtScaleTest : public testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<Form1Window>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  std::unique_ptr<Form1Window> window;
};

TEST_F(QtScaleTest, TheWindowRunsAtTheScreensScale) {
  EXPECT_DOUBLE_EQ(window->devicePixelRatioF(), Scale());
  for (const ExpectedRect& want : kDesignPixelsAt96Dpi) {
    QWidget* control = window->Control(want.id);
    EXPECT_EQ(control->geometry(), QRect(want.left, want.top, want.width, want.height)) << DesignOf(want.id).name;
    const QSize drawn = control->grab().size();  // in device pixels
    EXPECT_NEAR(drawn.width(), want.width * Scale(), 1.0) << DesignOf(want.id).name;
    EXPECT_NEAR(drawn.height(), want.height * Scale(), 1.0) << DesignOf(want.id).name;
  }
}

TEST_F(QtScaleTest, TextsGrowWithTheControls) {
  if (Scale() == 1.0) GTEST_SKIP() << "nothing to compare at 100 %";
  auto* label4 = qobject_cast<QLabel*>(window->Control(ControlId::Label4));
  label4->setText(Q(kInstructions));
  for (ControlId id : {ControlId::Label1, ControlId::Label2, ControlId::Label4}) {
    QWidget* control = window->Control(id);
    QImage plain(control->size(), QImage::Format_ARGB32);
    plain.fill(control->palette().color(control->backgroundRole()));
    control->render(&plain);  // at one device pixel per pixel
    const int plainHeight = InkHeight(plain);
    const int denseHeight = InkHeight(control->grab().toImage());
    ASSERT_GT(plainHeight, 0) << DesignOf(id).name;
    EXPECT_NEAR(static_cast<double>(denseHeight) / plainHeight, Scale(), 0.15)
        << DesignOf(id).name << ": " << plainHeight << " px at 100 %, " << denseHeight << " px at the screen's scale";
  }
}

TEST_F(QtScaleTest, NothingIsClipped) {
  qobject_cast<QLabel*>(window->Control(ControlId::Label4))->setText(Q(kInstructions));
  for (const ControlDesign& design : Form1Design().controls) {
    QWidget* control = window->Control(design.id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_LE(label->heightForWidth(label->width()), label->height()) << design.name << " at " << Scale();
      // A single line of text that is not allowed to break must fit across.
      if (design.kind == ControlKind::Label && design.id != ControlId::Label4) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << design.name;
      }
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      const QFontMetrics metrics = button->fontMetrics();
      EXPECT_LE(metrics.horizontalAdvance(button->text()), contents.width()) << design.name << " at " << Scale();
      EXPECT_LE(metrics.height(), contents.height()) << design.name << " at " << Scale();
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
      EXPECT_LE(edit->fontMetrics().height(), edit->height() - 2 * frame) << design.name << " at " << Scale();
    }
  }
}

}  // namespace
}  // namespace tarnwick::qt
