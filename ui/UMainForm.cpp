#include "UMainForm.h"

#include "ClearButtonImages.h"
#include "DragDropXE.h"
#include "Errors.h"
#include "ExceptionBoundary.h"
#include "Extraction.h"
#include "HexText.h"
#include "IndexReader.h"
#include "Messages.h"
#include "SaveAsName.h"
#include "SystemPath.h"
#include "TImageList.h"
#include "TSaveProgress.h"
#include "ui_UMainForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <span>
#include <utility>

namespace {

// The layout was drawn with a Japanese UI font 12 pixels high; the nearest one installed stands
// in, so the program's Japanese messages render as text. Qt takes the first family of the list
// that exists, without the cost of listing every font at start-up.
QFont FormFont(QFont font) {
    // The package depends on one of the fonts after the first: fonts-ipafont-gothic, fonts-noto-cjk
    // or fonts-vlgothic.
    font.setFamilies(
        {"MS UI Gothic", "IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "VL PGothic", "VL Gothic", font.family()});
    font.setPixelSize(12);
    return font;
}

QString Text(std::string_view message) {
    return QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
}

// The list's columns, left to right: what the header shows, and what a row shows of its entry.
struct TColumn {
    std::string_view Caption;
    int Width;
    Qt::Alignment Alignment;
    QString (*Text)(const TFileDataArray& files, const TFileData& entry);
};

const TColumn Columns[] = {
    {Messages::FileNameColumn, 300, Qt::AlignLeft,
     [](const TFileDataArray& files, const TFileData& entry) { return files.Name(entry).toString(); }},
    {Messages::OffsetColumn, 100, Qt::AlignRight,
     [](const TFileDataArray&, const TFileData& entry) { return HexText(static_cast<std::uint64_t>(entry.Offset)); }},
    {Messages::CompressedSizeColumn, 100, Qt::AlignRight,
     [](const TFileDataArray&, const TFileData& entry) {
         return HexText(static_cast<std::uint32_t>(entry.CompressedSize));
     }},
    {Messages::OriginalSizeColumn, 100, Qt::AlignRight,
     [](const TFileDataArray&, const TFileData& entry) {
         return HexText(static_cast<std::uint32_t>(entry.OriginalSize));
     }},
};

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent), FUi(std::make_unique<Ui::TMainForm>()) {
    FUi->setupUi(this);
    lvFiles = FUi->lvFiles;
    Panel1 = FUi->Panel1;
    Label1 = FUi->Label1;
    edSearch = FUi->edSearch;
    pmFiles = FUi->pmFiles;
    miSaveAs = FUi->miSaveAs;
    setFont(FormFont(font()));
    // The label sizes itself to its caption, so the whole of it shows in whatever font stands in.
    Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());

    ImageList16 = new TImageList(16, 16, this);
    ImageList16->setObjectName("ImageList16");
    AddClearButtonImages(*ImageList16);
    edSearch->SetImages(ImageList16, 0, 1, 1);
    edSearch->SetRightButtonVisible(false);
    edSearch->SetRightButtonName(Text(Messages::ClearButton));

    for (const TColumn& column : Columns)
        lvFiles->AddColumn(Text(column.Caption), column.Width, column.Alignment);
    lvFiles->SetOnData([this](QObject* Sender, TListItem& Item) { lvFilesData(Sender, Item); });
    lvFiles->SetPopupMenu(pmFiles);

    DragDrop1 = new TDragDrop(this);
    DragDrop1->setObjectName("DragDrop1");
    DragDrop1->SetOnDropFilesComplete([this](QObject* Sender) { DragDrop1DropFilesComplete(Sender); });

    FormCreate(this);
    DragDrop1->Loaded();
}

TMainForm::~TMainForm() {
    FormDestroy(this);
}

void TMainForm::FormCreate(QObject*) {
    FFilter.emplace(TCaseFolding(QLocale::system()));
    FFilterList.clear();
}

void TMainForm::FormDestroy(QObject*) {
    lvFiles->SetItemsCount(0);
    TFilterList().swap(FFilterList);
}

void TMainForm::OpenFile(const QString& AFileName) {
    ReleaseEntries();
    FFileName = AFileName;
    try {
        ReadArchiveIndex(AFileName, FFiles);
    } catch (...) {
        ApplyFilter(); // the list shows what the failed read left
        throw;
    }
    ApplyFilter();
}

// The view refers into the entries, so it goes first, and the filter forgets it. The list keeps its
// row count (and with it the selected row) until ApplyFilter gives it the new one: nothing can draw
// the list in between.
void TMainForm::ReleaseEntries() {
    TFilterList().swap(FFilterList);
    FFilter->Forget();
    FFiles = TFileDataArray();
}

void TMainForm::ApplyFilter() {
    const QString searchText = edSearch->text();
    try {
        FFilter->Apply(FFiles, searchText, FFilterList);
    } catch (...) {
        lvFiles->SetItemsCount(0); // the filter left no view: no row may ask for an entry
        throw;
    }
    lvFiles->SetItemsCount(static_cast<int>(FFilterList.size())); // the row count, and a repaint
}

TFileData TMainForm::EntryAtRow(int Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FFilterList.size())
        throw EArgumentOutOfRange();
    return FFiles[FFilterList[static_cast<std::size_t>(Index)]];
}

void TMainForm::DragDrop1DropFilesComplete(QObject*) {
    OpenFile(DragDrop1->FileName());
}

void TMainForm::lvFilesData(QObject*, TListItem& Item) {
    const TFileData entry = EntryAtRow(Item.Index);
    Item.Caption = Columns[0].Text(FFiles, entry);
    for (const TColumn& column : std::span(Columns).subspan(1))
        Item.SubItems << column.Text(FFiles, entry);
}

void TMainForm::edSearchChange() {
    Guarded([this] {
        edSearch->SetRightButtonVisible(!edSearch->text().isEmpty());
        ApplyFilter();
    });
}

void TMainForm::edSearchRightButtonClick() {
    Guarded([this] { edSearch->clear(); });
}

void TMainForm::miSaveAsClick() {
    Guarded([this] {
        // One save at a time: the progress dialog keeps input from the window, but not an
        // accessibility client's press of the menu item, which triggers it all the same.
        if (FSaveProgress)
            return;
        const int row = lvFiles->SelectedIndex();
        if (row < 0)
            return;
        if (FFileName.isEmpty() || PathKind(FFileName) != TPathKind::File)
            return;
        // Copies, the entry with its own name: the dialog runs an event loop, and nothing of the
        // state may be assumed after it; the entry is saved from the archive it was taken from.
        const TOwnedFileData entry = FFiles.Owned(EntryAtRow(row));
        const QString archive = FFileName;

        QFileDialog sd(this);
        sd.setObjectName("sd");
        sd.setAcceptMode(QFileDialog::AcceptSave);
        sd.setFileMode(QFileDialog::AnyFile);
        // The desktop's own save dialog where its platform theme has one (GTK's, KDE's, the
        // portal's), Qt's own elsewhere; either way with the system's places and none of ours.
        sd.setNameFilter(Text(Messages::AllFilesType) + QStringLiteral(" (*)"));
        sd.setDirectory(SaveFolder());
        sd.selectFile(SaveAsName(entry.FileName));
        if (sd.exec() != QDialog::Accepted || sd.selectedFiles().isEmpty())
            return;
        const QString destination = sd.selectedFiles().constFirst();
        // Not sd.directory(): a desktop's own dialog reports there the folder it was opened in.
        FLastSaveFolder = QFileInfo(destination).absolutePath();
        SaveWithProgress(archive, entry, destination);
    });
    // The application was asked to end while the save ran: it ends now, once the box that told how
    // the save ended (a partly written file that could not be removed, say) is answered.
    if (std::exchange(FEndAfterSave, false))
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// Runs the extraction here, on the window's thread, its progress shown once it takes long. While it
// runs the window takes no drop (one would replace the entries under it) and no close.
void TMainForm::SaveWithProgress(const QString& archive, const TOwnedFileData& entry, const QString& destination) {
    TSaveProgress progress(this, SaveAsName(entry.FileName), static_cast<std::uint32_t>(entry.OriginalSize));
    const bool acceptedDrops = acceptDrops();
    setAcceptDrops(false);
    FSaveProgress = &progress;
    const auto ended = qScopeGuard([&] {
        FSaveProgress = nullptr;
        setAcceptDrops(acceptedDrops);
    });
    ExtractEntry(archive, entry, destination, &progress);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FSaveProgress) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    if (!event->spontaneous()) { // not the desktop's close button: the application is ending
        FSaveProgress->Cancel();
        FEndAfterSave = true;
    }
}

// Where the save dialog opens: where the user saved last, else beside the archive. Qt's dialogs
// can open in no folder whose name is not text, so beside such an archive it opens in the home
// folder.
QString TMainForm::SaveFolder() const {
    if (!FLastSaveFolder.isEmpty())
        return FLastSaveFolder;
    const qsizetype slash = FFileName.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : FFileName.left(std::max<qsizetype>(slash, 1));
    return IsTextPath(folder) ? QDir(folder).absolutePath() : QDir::homePath();
}
