// Prints the data folder the window would use, found from wherever this program is placed; the
// package test puts a copy where the installed window stands.
#include <QCoreApplication>
#include <cstdio>

#include "app/folders.h"

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    std::puts(veilmark::AppFolder().toLocal8Bit().constData());
    return 0;
}
