// The floors of the Qt toolkit for the benchmark: a window with one label, nothing else. Built
// twice: with a Latin label (the toolkit's own floor) and, with BARE_CHINESE, with a Chinese one,
// which adds finding and loading a Chinese face, as every Chinese program pays.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
#ifdef BARE_CHINESE
  QLabel label(QStringLiteral("端口号"));
#else
  QLabel label(QStringLiteral("Bare"));
#endif
  label.setWindowTitle(QStringLiteral("Bare"));
  label.setGeometry(502, 291, 343, 246);
  label.show();
  return QApplication::exec();
}
