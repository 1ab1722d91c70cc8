// The Linux program `tarnwick`: shows Form1 and runs the event loop.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>

#include "form1_window.h"

int main(int argc, char** argv) {
  // The program takes no arguments: Qt sees only the program's name.
  (void)argc;
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QGuiApplication::setDesktopFileName(QStringLiteral(TARNWICK_APP_ID));

  tarnwick::qt::Form1Window window;
  window.show();

  // Qt's own captions (OK, Cancel, the edit menus) in the desktop's language. The window shows
  // none of them until the user acts on it, so they are read once it is on its way to the screen.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslator);
  }
  const int code = QApplication::exec();
  // Qt 6.4's Wayland plugin can deadlock as it tears its connection down: the main thread waits
  // for the plugin's event thread, which waits for a read the main thread never makes, and the
  // program lingers after its window has gone. On Wayland nothing is left to do at this point (no
  // clipboard manager takes the clipboard over at exit there), so the program ends at once.
  if (QGuiApplication::platformName() == QLatin1String("wayland")) std::_Exit(code);
  return code;
}
