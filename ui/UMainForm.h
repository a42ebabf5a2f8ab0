#pragma once

#include "TFileDataArray.h"
#include "TNameFilter.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TMainForm;
}
class QAction;
class QFrame;
class QLabel;
class QMenu;
class TButtonedEdit;
class TDragDrop;
class TImageList;
class TListView;
class TSaveProgress;
struct TListItem;

// The program's one window: the entries of the archive dropped on it, a search box that narrows
// them as the user types, and Save As for the selected entry. It owns the archive state.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Replaces the archive state with the index of the archive at AFileName and shows it. On
    // failure the state keeps what the index reader leaves (see ReadArchiveIndex), FFileName is
    // AFileName, the list shows the entries left, and the exception goes on to the caller.
    void OpenFile(const QString& AFileName);

protected:
    // While a save runs, the desktop's close waits for it; the application's end (a signal)
    // stops it as Cancel does, and is asked for again once the save has stopped.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void edSearchChange();
    void edSearchRightButtonClick();
    void miSaveAsClick();

private:
    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void DragDrop1DropFilesComplete(QObject* Sender);
    void lvFilesData(QObject* Sender, TListItem& Item);
    void ReleaseEntries();
    void ApplyFilter();

    // The entry that row Index of the list shows. Throws EArgumentOutOfRange ("引数が範囲外です").
    TFileData EntryAtRow(int Index) const;
    QString SaveFolder() const;
    void SaveWithProgress(const QString& archive, const TOwnedFileData& entry, const QString& destination);

    std::unique_ptr<Ui::TMainForm> FUi;
    // The controls, under their names in the layout.
    TListView* lvFiles;
    QFrame* Panel1;
    QLabel* Label1;
    TButtonedEdit* edSearch;
    QMenu* pmFiles;
    QAction* miSaveAs;
    TDragDrop* DragDrop1;
    TImageList* ImageList16;

    // The archive state: the entries in record order, the path last opened (also when opening it
    // failed), and the entries the list shows (row i is FFilterList[i]).
    TFileDataArray FFiles;
    QString FFileName;
    TFilterList FFilterList;

    std::optional<TNameFilter> FFilter; // by the locale at start-up

    QString FLastSaveFolder;
    TSaveProgress* FSaveProgress = nullptr; // the save running, if one is
    bool FEndAfterSave = false;             // the application was asked to end while it ran
};
