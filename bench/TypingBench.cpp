// What a user's keystrokes cost through the window at a million names, next to one pass over the
// names' text measured in the same process: a word typed letter by letter (each letter narrowing
// the list the letter before left), the same word typed into an empty box at once, a long text
// pasted into an empty box, and keys in the list. Each benchmark also takes such a pass before each of its keystrokes,
// untimed, and reports their mean as the counter pass_ms: a baseline from the same seconds as the keystrokes, which a
// stretch in which the machine runs slower slows alike. The system locale is the one the process is started under
// (LC_ALL); the names are ASCII or not as TOLVIK_BENCH_NAMES says, the word is TOLVIK_BENCH_WORD. scripts/bench runs it
// once for each setting.
#include "BenchArchives.h"
#include "IndexReader.h"
#include "NamePasses.h"
#include "ReferenceFilter.h"
#include "UMainForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTableView>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

namespace {

constexpr int Entries = 1'000'000;

// One pass on one core that compares every unit of the names' text in vectors, which is what any
// filter must at least do; and memchr's read of the same bytes, which shows that pass at memory
// speed.
void ReadNamesOnce(benchmark::State& state, const TNameStore& names) {
    for (auto _ : state) {
        NamePasses::ClearUpperVectorState();
        benchmark::DoNotOptimize(NamePasses::PassOverNames(names));
    }
}

void MemchrNamesOnce(benchmark::State& state, const TNameStore& names) {
    for (auto _ : state)
        benchmark::DoNotOptimize(NamePasses::MemchrOverNames(names));
}

// The same pass, timed by itself between a benchmark's timed keystrokes.
class TPassClock {
public:
    explicit TPassClock(const TNameStore& names) : FNames(names) {}

    void Take() {
        NamePasses::ClearUpperVectorState();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(NamePasses::PassOverNames(FNames));
        FTotal += std::chrono::steady_clock::now() - start;
        ++FCount;
    }

    void Report(benchmark::State& state) const {
        if (FCount > 0)
            state.counters["pass_ms"] = std::chrono::duration<double, std::milli>(FTotal).count() / FCount;
    }

private:
    const TNameStore& FNames;
    std::chrono::steady_clock::duration FTotal{};
    long FCount = 0;
};

struct TWindow {
    TMainForm Form;
    QLineEdit* Search = Form.findChild<QLineEdit*>("edSearch");
    QTableView* List = Form.findChild<QTableView*>("lvFiles");

    void Show(const QString& text) {
        Search->setText(text);
        List->viewport()->repaint();
    }
};

// The search box goes from `from` to `to` (the list reset and repainted); only that is timed. A
// list that does not hold as many rows as the entries whose names hold `to` makes the benchmark
// fail: a figure of a wrong result is no figure.
void Keystroke(benchmark::State& state, const TFileDataArray& files, TWindow& window, const QString& from,
               const QString& to) {
    TPassClock pass(files.Names());
    for (auto _ : state) {
        state.PauseTiming();
        pass.Take();
        window.Show(from);
        state.ResumeTiming();
        window.Show(to);
    }
    pass.Report(state);
    const auto rows = static_cast<std::size_t>(window.List->model()->rowCount());
    state.counters["rows"] = static_cast<double>(rows);
    if (rows != ReferenceView(files, to, TCaseFolding(QLocale::system())).size())
        state.SkipWithError("the list's rows are not the entries whose names hold the text");
}

void Send(QWidget* to, QEvent& event) {
    QApplication::sendEvent(to, &event);
}

// A key pressed in the list from a given current row, the list repainted.
void ListKey(benchmark::State& state, const TNameStore& names, TWindow& window, int fromRow,
             const std::function<void()>& press) {
    window.Show({});
    window.List->setFocus();
    TPassClock pass(names);
    for (auto _ : state) {
        state.PauseTiming();
        pass.Take();
        window.List->setCurrentIndex(window.List->model()->index(fromRow, 0));
        window.List->viewport()->repaint();
        state.ResumeTiming();
        press();
        window.List->viewport()->repaint();
    }
    pass.Report(state);
}

void RegisterListKeys(const TNameStore& names, TWindow& window) {
    QTableView* list = window.List;
    const auto key = [list](Qt::Key key, const QString& text = {}) {
        return [list, key, text] {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            Send(list, press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            Send(list, release);
        };
    };
    const auto headingClick = [list] {
        QHeaderView* header = list->horizontalHeader();
        const QPointF at(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        Send(header->viewport(), press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        Send(header->viewport(), release);
    };
    const struct {
        const char* Name;
        int From;
        std::function<void()> Press;
    } keys[] = {
        {"Down", 0, key(Qt::Key_Down)},     {"PageDown", 0, key(Qt::Key_PageDown)},
        {"End", 0, key(Qt::Key_End)},       {"Home", Entries - 1, key(Qt::Key_Home)},
        {"Letter", 0, key(Qt::Key_M, "m")}, {"HeadingClick", 0, headingClick},
    };
    for (const auto& k : keys)
        benchmark::RegisterBenchmark((std::string("ListKey/") + k.Name).c_str(), [&names, &window, from = k.From,
                                                                                  press = k.Press](
                                                                                     benchmark::State& state) {
            ListKey(state, names, window, from, press);
        })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The names, and how the report calls them.
    const struct {
        const char* Setting;
        QString (*Index)(int count);
        const char* Called;
    } kinds[] = {
        {"ascii", BenchArchives::Index, "ASCII names"},
        {"foreign", BenchArchives::ForeignIndex, "not ASCII names"},
        {"ascii-shared", BenchArchives::SharedFolderIndex, "ASCII names all under the word"},
        {"foreign-thirds", BenchArchives::ThirdsIndex, "not ASCII names, a third under the word"},
        {"greek-capitals", BenchArchives::GreekCapitalsIndex, "Greek names in capitals"},
        {"capital-i", BenchArchives::CapitalIIndex, "ASCII names with capital I's"},
    };
    const QString namesSetting = qEnvironmentVariable("TOLVIK_BENCH_NAMES", "ascii");
    const auto kind =
        std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return namesSetting == k.Setting; });
    if (kind == std::end(kinds))
        qFatal("TOLVIK_BENCH_NAMES: ascii, foreign, ascii-shared, foreign-thirds, greek-capitals or capital-i");
    const QString word = qEnvironmentVariable("TOLVIK_BENCH_WORD", "textures");
    const QString path = kind->Index(Entries);
    const BenchArchives::TPinnedFile pinned(path);
    const std::string setting = QLocale::system().name().toStdString() + "/" + kind->Called + "/" + word.toStdString();

    TWindow window;
    window.Form.show();
    // Painting waits for the window to be exposed; until then a repaint draws nothing.
    while (!window.Form.windowHandle()->isExposed())
        QApplication::processEvents();
    window.Form.OpenFile(path);
    QApplication::processEvents();

    // The names once more, for the baseline passes: the window's own are not ours to read.
    TFileDataArray files;
    ReadArchiveIndex(path, files, ~0ull);
    const TNameStore& names = files.Names();

    benchmark::RegisterBenchmark(("ReadNamesOnce/" + setting).c_str(), [&names](benchmark::State& state) {
        ReadNamesOnce(state, names);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("MemchrNamesOnce/" + setting).c_str(), [&names](benchmark::State& state) {
        MemchrNamesOnce(state, names);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("WholeWord/" + setting).c_str(), [&](benchmark::State& state) {
        Keystroke(state, files, window, {}, word);
    })->Unit(benchmark::kMillisecond);
    // Longer than every name: no name can hold it.
    const QString pasted = QStringLiteral("textures\\").repeated(250);
    benchmark::RegisterBenchmark(("Pasted/" + setting).c_str(), [&](benchmark::State& state) {
        Keystroke(state, files, window, {}, pasted);
    })->Unit(benchmark::kMillisecond);
    for (qsizetype letters = 1; letters <= word.size(); ++letters)
        benchmark::RegisterBenchmark(("Letter/" + setting + "/" + std::to_string(letters)).c_str(),
                                     [&, letters](benchmark::State& state) {
                                         Keystroke(state, files, window, word.left(letters - 1), word.left(letters));
                                     })
            ->Unit(benchmark::kMillisecond);
    if (qEnvironmentVariableIsSet("TOLVIK_BENCH_LIST_KEYS"))
        RegisterListKeys(names, window);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
