// The main() shared by the benchmark programs: a QApplication (offscreen unless
// the environment names a platform) and the program's fonts, then Google Benchmark.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "desktop/FontRegistry.h"

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerPlatformFonts(1.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
