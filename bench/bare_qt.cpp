// The Qt toolkit's lowest floor for the benchmark: a window with one label, nothing else.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Bare"));
  label.setWindowTitle(QStringLiteral("Bare"));
  label.setGeometry(502, 291, 343, 246);
  label.show();
  return QApplication::exec();
}
