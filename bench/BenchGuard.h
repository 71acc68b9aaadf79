#pragma once
// A benchmark runs unattended: a message box would wait forever for a click that
// never comes. Any box the code under measurement raises ends the run at once, with
// its text on the error stream and a failing exit code.
#include <QString>

#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "platform/ui/MsgBox.h"

namespace bench {

inline void stopOnMessageBox() {
    ui::setMsgBoxPresenter([](const QString& prompt, int, const QString& title) -> int {
        std::fprintf(stderr, "The benchmark stopped on a message box: %s%s%s\n", qUtf8Printable(title),
                     title.isEmpty() ? "" : ": ", qUtf8Printable(prompt));
        std::fflush(stderr);
        std::_Exit(2);
    });
}

// Runs the benchmarks named on the command line, stopping on any message box.
inline int runUnattended(int& argc, char** argv) {
    stopOnMessageBox();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
