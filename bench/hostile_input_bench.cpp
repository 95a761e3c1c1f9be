// The worst inputs an operator can open: the rich text control loading an area or an ".rtf" of
// a million characters, a million paragraph marks, 100,000 font table entries or random bytes,
// and the tree showing a screen name of megabytes. Each must stay well under a second.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QTreeWidget>

#include "ui/common/tree_node.h"
#include "ui/dialogs/prompter.h"
#include "ui/richtext/rich_edit.h"

namespace ledsign {
namespace {

QByteArray ManyCharacters() {
    return "{\\rtf1\\ansi " + QByteArray(1000000, 'a') + "\\par}";
}

QByteArray ManyParagraphs() {
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 1000000; ++i)
        rtf += "\\par ";
    return rtf + "}";
}

QByteArray ManyFonts() {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl";
    for (int i = 0; i < 100000; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil Face" + QByteArray::number(i) + ";}";
    rtf += "}";
    for (int i = 0; i < 100000; i += 7)
        rtf += "\\f" + QByteArray::number(i) + " x";
    return rtf + "}";
}

QByteArray RandomBytes() {
    QByteArray bytes(1 << 20, '\0');
    QRandomGenerator generator(1);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

void LoadIntoTheControl(benchmark::State& state, const QByteArray& rtf) {
    WidgetPrompter prompter;  // asked nothing: no font dialog is opened
    CLEDRichEditCtrl edit(prompter);
    edit.resize(560, 138);
    for (auto _ : state) {
        edit.LoadRtf(rtf);
        edit.document()->documentLayout()->documentSize();  // the layout, as showing does
        benchmark::DoNotOptimize(edit.TextLength());
    }
}

void BM_LoadMillionCharacters(benchmark::State& state) {
    LoadIntoTheControl(state, ManyCharacters());
}
BENCHMARK(BM_LoadMillionCharacters)->Unit(benchmark::kMillisecond);

void BM_LoadMillionParagraphs(benchmark::State& state) {
    LoadIntoTheControl(state, ManyParagraphs());
}
BENCHMARK(BM_LoadMillionParagraphs)->Unit(benchmark::kMillisecond);

void BM_LoadHundredThousandFonts(benchmark::State& state) {
    LoadIntoTheControl(state, ManyFonts());
}
BENCHMARK(BM_LoadHundredThousandFonts)->Unit(benchmark::kMillisecond);

void BM_LoadMegabyteOfRandomBytes(benchmark::State& state) {
    LoadIntoTheControl(state, RandomBytes());
}
BENCHMARK(BM_LoadMegabyteOfRandomBytes)->Unit(benchmark::kMillisecond);

void BM_TreeShowsTenMegabyteName(benchmark::State& state) {
    const QString name(10 * 1024 * 1024, QLatin1Char('n'));
    QTreeWidget tree;
    for (auto _ : state) {
        tree.clear();
        auto* item = new QTreeWidgetItem(QStringList{ShownName(name)});
        tree.addTopLevelItem(item);
        tree.resizeColumnToContents(0);  // measures the text, as showing does
        benchmark::DoNotOptimize(tree.columnWidth(0));
    }
}
BENCHMARK(BM_TreeShowsTenMegabyteName)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledsign
