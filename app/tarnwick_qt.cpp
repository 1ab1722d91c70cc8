// The Linux program `tarnwick`: shows Form1 and runs the event loop.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "form1_window.h"

int main(int argc, char** argv) {
  // The program takes no arguments: Qt sees only the program's name.
  (void)argc;
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QGuiApplication::setDesktopFileName(QStringLiteral(TARNWICK_APP_ID));

  // Qt's own captions (OK, Cancel, the edit menus) in the desktop's language.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslator);
  }

  tarnwick::Form1Window window;
  window.show();
  return QApplication::exec();
}
