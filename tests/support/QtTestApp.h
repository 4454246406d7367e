#pragma once
// The one QApplication of a test program, created on first use and kept to the end of the
// process (destroying it during static destruction crashes inside Qt).

#include <QApplication>
#include <QString>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "vexmund-test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}
