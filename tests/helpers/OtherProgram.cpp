// Another program on a test's display, standing for the editor a user types in: one window with a
// text box, large enough to cover the chat's window. It prints its window's id once it is shown,
// then each text it holds after a change, one line each (a line break in it as a backslash and an n), and
// runs until it is ended.

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPlainTextEdit editor;
    editor.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Other Program"));
    editor.resize(900, 700);
    editor.move(0, 0);
    QObject::connect(&editor, &QPlainTextEdit::textChanged, [&] {
        const QString text = editor.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\\n"));
        std::printf("text:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    editor.show();
    QTimer::singleShot(0, [&] {
        std::printf("%llu\n", static_cast<unsigned long long>(editor.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}
