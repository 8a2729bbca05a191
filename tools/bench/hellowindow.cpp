// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a
// window, built with the same flags as the program.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Hello"), &window));
    window.resize(1010, 484);
    window.show();
    return app.exec();
}
