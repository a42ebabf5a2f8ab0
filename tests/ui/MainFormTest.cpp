#include "ArchiveWriter.h"
#include "DropEvents.h"
#include "Errors.h"
#include "MappingFaults.h"
#include "Messages.h"
#include "ModalAnswers.h"
#include "QtPrinters.h"
#include "SystemPath.h"
#include "TApplication.h"
#include "TButtonedEdit.h"
#include "TImageList.h"
#include "TListView.h"
#include "TUnshapedTextDelegate.h"
#include "TempFiles.h"
#include "UMainForm.h"
#include "ZerosArchive.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QDirIterator>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The archive most tests drop: stored and compressed entries, nested names, in record order.
Fixture::Archive Sample() {
    Fixture::Archive archive;
    archive.Entries = {
        {"models\\armor\\helmet.obj", Fixture::Noise(3000, 1)},
        {"textures\\sky.png", Fixture::Noise(200'000, 2), 6},
        {"sound/fx:boom.wav", Fixture::Noise(100, 3)},
        {"Armory.txt", Fixture::Noise(70'000, 4), 9},
    };
    return archive;
}

class MainWindow : public testing::Test {
protected:
    MainWindow() {
        Form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }

    QString WriteArchive(const QString& name, const Fixture::Archive& archive) {
        const QString path = Folder.Path(name);
        Fixture::WriteFile(path, Fixture::Build(archive).Bytes);
        return path;
    }

    // Drops paths on the window as the desktop would; returns the error boxes it raised.
    std::vector<ShownBox> Drop(const QStringList& paths) {
        return AnswerModals([&] { EXPECT_TRUE(DropPaths(&Form, paths)); }).Boxes;
    }

    QStringList Row(int row) const {
        QStringList cells;
        for (int column = 0; column < List->model()->columnCount(); ++column)
            cells << List->model()->index(row, column).data().toString();
        return cells;
    }
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < List->model()->rowCount(); ++row)
            names << List->model()->index(row, 0).data().toString();
        return names;
    }

    void SelectRow(int row) {
        const QRect rect = List->visualRect(List->model()->index(row, 0));
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Chooses Save As from the list's popup menu, opened by a right click on the selected row, and
    // answers the save dialog with saveTo (Cancel when empty).
    Answered SaveSelected(const QString& saveTo) {
        return AnswerModals(
            [&] {
                const int row = List->SelectedIndex();
                const QPoint at = row < 0 ? QPoint(10, 10) : List->visualRect(List->model()->index(row, 0)).center();
                QContextMenuEvent click(QContextMenuEvent::Mouse, at, List->viewport()->mapToGlobal(at));
                QApplication::sendEvent(List->viewport(), &click);
                if (Menu->isVisible()) {
                    Menu->hide();
                    SaveAs->trigger();
                }
            },
            saveTo);
    }

    void Type(const QString& text) { QTest::keyClicks(Search, text); }

    QString OutOfMemoryShown() const { return QString::fromUtf8(Messages::OutOfMemory.data()) + "."; }

    TempFolder Folder;
    TMainForm Form;
    TListView* List = Form.findChild<TListView*>("lvFiles");
    TButtonedEdit* Search = Form.findChild<TButtonedEdit*>("edSearch");
    QMenu* Menu = Form.findChild<QMenu*>("pmFiles");
    QAction* SaveAs = Form.findChild<QAction*>("miSaveAs");
};

TEST_F(MainWindow, LaysOutItsControlsUnderTheirNames) {
    EXPECT_EQ(Form.windowTitle(), "Tolvik unpacker");
    EXPECT_EQ(Form.size(), QSize(635, 376));
    EXPECT_EQ(Form.font().pixelSize(), 12);
    EXPECT_EQ(List->geometry(), QRect(0, 0, 635, 344));
    auto* panel = Form.findChild<QFrame*>("Panel1");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(0, 344, 635, 32));
    auto* label = Form.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    // At (6, 9), 12 high, and as wide as its caption needs in the font standing in (37 or more),
    // short of the search box.
    EXPECT_EQ(label->pos(), QPoint(6, 9));
    EXPECT_EQ(label->height(), 12);
    EXPECT_GE(label->width(), 37);
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_LT(label->geometry().right(), 49);
    EXPECT_EQ(label->text(), "Search:");
    EXPECT_EQ(label->buddy(), Search);
    EXPECT_EQ(Search->geometry(), QRect(49, 6, 288, 20));
    EXPECT_FALSE(Search->RightButtonVisible());
    EXPECT_EQ(Search->text(), "");
    EXPECT_EQ(List->accessibleName(), "Archive entries");
    EXPECT_EQ(Search->accessibleName(), "Search");
    EXPECT_NE(Form.findChild<QObject*>("DragDrop1"), nullptr);
    EXPECT_TRUE(Form.acceptDrops());

    ASSERT_EQ(Menu->actions().size(), 1);
    EXPECT_EQ(Menu->actions().first(), SaveAs);
    EXPECT_EQ(SaveAs->text(), "&Save As...");
    EXPECT_EQ(List->PopupMenu(), Menu);

    auto* images = Form.findChild<TImageList*>("ImageList16");
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->Count(), 2);
    EXPECT_EQ(images->Image(0).size(), QSize(16, 16));
    EXPECT_EQ(images->Image(1).size(), QSize(16, 16));
    EXPECT_NE(images->Image(0).toImage(), images->Image(1).toImage());

    // Tab order: the list first, then the search box.
    QWidget* next = List->nextInFocusChain();
    while (next != List && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, Search);
}

// The package depends on a font that has every character the program can show; the window's font
// list names each such font, so whichever is installed, no text renders as empty boxes.
TEST_F(MainWindow, TheWindowsFontHasEveryCharacterOfEveryText) {
    QStringList texts;
    for (const std::string_view message : Messages::Fixed)
        texts << QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    texts << QString::fromStdString(Messages::CannotOpen("/path", "reason"))
          << QString::fromStdString(Messages::CannotCreate("/path", "reason"));
    texts << Form.windowTitle() << SaveAs->text();
    for (const QLabel* label : Form.findChildren<QLabel*>())
        texts << label->text();
    for (int column = 0; column < List->model()->columnCount(); ++column)
        texts << List->model()->headerData(column, Qt::Horizontal).toString();
    Drop({WriteArchive("sample.btdx", Sample())});
    SelectRow(0);
    const Answered answers = SaveSelected({});
    ASSERT_EQ(answers.Dialogs.size(), 1u);
    texts << answers.Dialogs[0].NameFilters;

    const QFontMetrics metrics(Form.font());
    const QString family = QFontInfo(Form.font()).family();
    for (const QString& text : texts)
        for (const char32_t character : text.toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(character))
                << family.toStdString() << " lacks U+" << std::hex << static_cast<std::uint32_t>(character) << " of "
                << text.toStdString();
}

TEST_F(MainWindow, ListIsAReadOnlyReportWithFixedColumns) {
    struct Column {
        QString Caption;
        int Width;
        Qt::Alignment Alignment;
    };
    const Column columns[] = {{"FileName", 300, Qt::AlignLeft},
                              {"Offset", 100, Qt::AlignRight},
                              {"CompressedSize", 100, Qt::AlignRight},
                              {"OriginalSize", 100, Qt::AlignRight}};
    ASSERT_EQ(List->model()->columnCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(List->model()->headerData(i, Qt::Horizontal).toString(), columns[i].Caption);
        EXPECT_EQ(List->columnWidth(i), columns[i].Width);
        const auto alignment =
            List->model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, columns[i].Alignment);
    }
    EXPECT_FALSE(List->isSortingEnabled());
    EXPECT_FALSE(List->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(List->verticalHeader()->isVisible());
    EXPECT_FALSE(List->showGrid());
    EXPECT_EQ(List->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(List->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(List->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(List->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_NE(qobject_cast<TUnshapedTextDelegate*>(List->itemDelegate()), nullptr);
}

// A name whose looks depend on shaping (Arabic, whose letters join; a combining accent, set on
// its letter) is drawn shaped: the same pixels as a stock delegate draws in the list's font with
// shaping.
TEST_F(MainWindow, TheListShapesTheNamesThatNeedIt) {
    QStandardItemModel names;
    for (const char16_t* name : {u"سلام.txt", u"café.txt"})
        names.appendRow(new QStandardItem(QString::fromUtf16(name)));
    const auto draw = [&](const QAbstractItemDelegate& delegate, const QFont& font, int row) {
        QImage image(300, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(List);
        option.font = font;
        option.rect = image.rect();
        option.widget = List;
        QPainter painter(&image);
        delegate.paint(&painter, option, names.index(row, 0));
        return image;
    };
    const QStyledItemDelegate stock;
    QFont shaped = List->font();
    shaped.setStyleStrategy(QFont::PreferDefault);
    for (int row = 0; row < names.rowCount(); ++row)
        EXPECT_EQ(draw(*List->itemDelegate(), List->font(), row), draw(stock, shaped, row))
            << names.item(row)->text().toStdString();
}

TEST_F(MainWindow, ResizingGivesTheListAllTheRoomAboveThePanel) {
    Form.resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(List->geometry(), QRect(0, 0, 900, 568));
    EXPECT_EQ(Form.findChild<QFrame*>("Panel1")->geometry(), QRect(0, 568, 900, 32));
    EXPECT_EQ(Search->geometry(), QRect(49, 6, 288, 20));
}

TEST_F(MainWindow, ADroppedArchiveIsListedRowByRow) {
    EXPECT_TRUE(Drop({WriteArchive("sample.btdx", Sample())}).empty());
    const Fixture::Built built = Fixture::Build(Sample());
    ASSERT_EQ(List->model()->rowCount(), 4);
    const std::int64_t first = built.Index[0].Offset;
    EXPECT_EQ(Row(0), (QStringList{"models\\armor\\helmet.obj", QString("%1").arg(first, 8, 16, QChar('0')).toUpper(),
                                   "00000000", "00000BB8"}));
    EXPECT_EQ(Row(1)[0], "textures\\sky.png");
    EXPECT_EQ(Row(1)[2], QString("%1").arg(built.Index[1].CompressedSize, 8, 16, QChar('0')).toUpper());
    EXPECT_EQ(Row(1)[3], "00030D40");
    EXPECT_EQ(Names(),
              (QStringList{"models\\armor\\helmet.obj", "textures\\sky.png", "sound/fx:boom.wav", "Armory.txt"}));
    const auto alignment = List->model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(alignment & Qt::AlignRight);
}

TEST_F(MainWindow, FoldersInADropAreIgnored) {
    const QString folder = Folder.Path("a-folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    Fixture::Archive other;
    other.Entries = {{"other.txt", "o"}};
    const QString first = WriteArchive("sample.btdx", Sample());
    const QString second = WriteArchive("other.btdx", other);

    Drop({second});
    EXPECT_TRUE(Drop({folder}).empty()); // a folder alone changes nothing
    EXPECT_EQ(Names(), QStringList{"other.txt"});

    EXPECT_TRUE(Drop({folder, first, second}).empty()); // the first file opens
    EXPECT_EQ(Names().size(), 4);
}

TEST_F(MainWindow, NumbersShowAsZeroPaddedUpperCaseHex) {
    Fixture::Archive archive;
    archive.Entries = {
        {"a", "x", Fixture::Stored, 4096, 0, 0},
        {"b", "x", Fixture::Stored, 0x1234567890AB, 0x7FFFFFFF, 10},
        {"c", "x", Fixture::Stored, -1, -1, std::numeric_limits<std::int32_t>::min()},
    };
    Drop({WriteArchive("hex.btdx", archive)});
    EXPECT_EQ(Row(0), (QStringList{"a", "00001000", "00000000", "00000000"}));
    EXPECT_EQ(Row(1), (QStringList{"b", "1234567890AB", "7FFFFFFF", "0000000A"}));
    EXPECT_EQ(Row(2), (QStringList{"c", "FFFFFFFFFFFFFFFF", "FFFFFFFF", "80000000"}));
}

TEST_F(MainWindow, TypingNarrowsTheListAndClearingRestoresIt) {
    Drop({WriteArchive("sample.btdx", Sample())});
    Type("ARM");
    EXPECT_EQ(Names(), (QStringList{"models\\armor\\helmet.obj", "Armory.txt"}));
    EXPECT_TRUE(Search->RightButtonVisible());

    QTest::mouseClick(Search->RightButton(), Qt::LeftButton);
    EXPECT_EQ(Search->text(), "");
    EXPECT_FALSE(Search->RightButtonVisible());
    EXPECT_EQ(Names().size(), 4);

    Type("sky");
    EXPECT_EQ(Names(), QStringList{"textures\\sky.png"});
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Search, Qt::Key_Backspace);
    EXPECT_FALSE(Search->RightButtonVisible());
    EXPECT_EQ(Names().size(), 4);

    Type("  ");
    EXPECT_TRUE(Names().isEmpty()); // spaces are searched for, not ignored
    EXPECT_TRUE(Search->RightButtonVisible());
}

TEST_F(MainWindow, TheClearButtonShowsItsHotImageUnderThePointerAndWhileHeldDown) {
    Type("x");
    auto* images = Form.findChild<TImageList*>("ImageList16");
    QToolButton* button = Search->RightButton();
    const auto Shows = [&](int index) {
        return Search->RightButtonImage().toImage() == images->Image(index).toImage();
    };
    EXPECT_TRUE(Shows(0));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(Shows(1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_TRUE(Shows(0));

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(Shows(1));
    EXPECT_EQ(Search->text(), "x"); // a click is a press and a release
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(Search->text(), "");

    // What the button paints is the image it says it shows.
    Type("x");
    QApplication::sendEvent(button, &leave);
    const QImage painted = button->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QPixmap& image = images->Image(0);
    QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(painted.pixelColor(0, 0)); // the background, beside the image
    QPainter(&expected).drawPixmap(0, 0, image);
    const QPoint corner((button->width() - image.width()) / 2, (button->height() - image.height()) / 2);
    EXPECT_EQ(painted.copy(QRect(corner, image.size())), expected);
}

TEST_F(MainWindow, TheClearButtonSitsAtTheRightEndOnlyWhileThereIsText) {
    QToolButton* button = Search->RightButton();
    EXPECT_FALSE(button->isVisible());
    Type("a long search text that runs on past the end of the box");
    ASSERT_TRUE(button->isVisible());
    // Inside the box, at its right end, and the text stops short of it.
    EXPECT_TRUE(Search->rect().contains(button->geometry()));
    EXPECT_GE(button->geometry().left(), Search->width() - button->width() - 4);
    EXPECT_GE(button->width(), 16);
    Search->setCursorPosition(static_cast<int>(Search->text().size()));
    Search->repaint(); // the box scrolls its text as it paints
    EXPECT_LT(Search->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), button->geometry().left());
    Search->clear();
    EXPECT_FALSE(button->isVisible());
}

// A screen reader reaches the button from the search box and can press it.
TEST_F(MainWindow, TheClearButtonIsAPushButtonNamedClearForAScreenReader) {
    Type("sky");
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Search);
    ASSERT_NE(box, nullptr);
    QAccessibleInterface* clear = nullptr;
    for (int i = 0; i < box->childCount(); ++i)
        if (box->child(i)->object() == Search->RightButton())
            clear = box->child(i);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->role(), QAccessible::Button);
    EXPECT_EQ(clear->text(QAccessible::Name), "Clear");
    ASSERT_NE(clear->actionInterface(), nullptr);
    clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Search->text(), "");
}

// A list of many rows as an accessibility client sees it: the table's true counts, any cell's text
// on demand, numbered as Qt's table views number their children in their events (a row of headers,
// then the rows, each led by its hidden row header), the focus and the selection; yet a walk of its children is served
// a screenful, a walk of its rows keeps only the cells asked for last, and a new view of the rows lets every cell go.
TEST_F(MainWindow, TheListServesAccessibilityClientsWhatTheScreenHolds) {
    Fixture::Archive archive;
    constexpr int Rows = 20'000;
    for (int i = 0; i < Rows; ++i)
        archive.Entries.push_back({QString("dir\\file%1.bin").arg(i, 5, 10, QChar(u'0')).toUtf8(), {}});
    Drop({WriteArchive("many.btdx", archive)});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List);
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(list->role(), QAccessible::Table);
    EXPECT_EQ(table->rowCount(), Rows);
    EXPECT_EQ(table->columnCount(), 4);

    // A walk of the children: the headers and a screenful of rows.
    const int children = list->childCount();
    EXPECT_GE(children, 5 * 2);
    EXPECT_LE(children, 5 * (1 + List->viewport()->height() / List->verticalHeader()->defaultSectionSize() + 1));
    EXPECT_EQ(list->child(1)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "FileName");
    EXPECT_EQ(list->child(5)->role(), QAccessible::RowHeader);
    EXPECT_TRUE(list->child(5)->state().invisible);
    EXPECT_EQ(list->child(6)->text(QAccessible::Name), "dir\\file00000.bin");

    // Any cell, far below the screen, and its number both ways.
    QAccessibleInterface* far = table->cellAt(15'000, 0);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->role(), QAccessible::Cell);
    EXPECT_EQ(far->text(QAccessible::Name), "dir\\file15000.bin");
    EXPECT_EQ(far->tableCellInterface()->rowIndex(), 15'000);
    EXPECT_EQ(list->indexOfChild(far), (15'000 + 1) * 5 + 1);
    EXPECT_EQ(list->child((15'000 + 1) * 5 + 1), far);
    EXPECT_EQ(far->parent(), list);

    // The focus and the selection, as the keys move them, and a focus event's child as Qt numbers it.
    List->setFocus();
    SelectRow(2);
    QTest::keyClick(List, Qt::Key_Down);
    QAccessibleInterface* focused = list->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 3);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(focused->state().selected);
    EXPECT_EQ(table->selectedRows(), QList<int>{3});
    EXPECT_EQ(table->selectedCellCount(), 4);
    QAccessibleEvent focus(List, QAccessible::Focus);
    focus.setChild((3 + 1) * 5 + 1 + 1);
    EXPECT_EQ(focus.accessibleInterface()->text(QAccessible::Name), Row(3)[1]);

    // A walk of the rows keeps the cells asked for last; those asked for first are let go.
    const QAccessible::Id first = QAccessible::uniqueId(table->cellAt(0, 0));
    for (int row = 0; row < 10'000; ++row)
        ASSERT_EQ(table->cellAt(row, 0)->text(QAccessible::Name),
                  QString("dir\\file%1.bin").arg(row, 5, 10, QChar(u'0')));
    EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr);
    const QAccessible::Id last = QAccessible::uniqueId(table->cellAt(9'999, 0));
    EXPECT_NE(QAccessible::accessibleInterface(last), nullptr);

    // A new view of the rows: the cells stand for other entries now, and go.
    Type("file1");
    EXPECT_EQ(QAccessible::accessibleInterface(last), nullptr);
    EXPECT_EQ(table->rowCount(), static_cast<int>(Names().size()));
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), Names().first());
}

// Every file below folder, and what it holds (folders hold nothing).
std::map<QString, QByteArray> Contents(const QString& folder) {
    std::map<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents[QDir(folder).relativeFilePath(path)] = it.fileInfo().isFile() ? Fixture::ReadFile(path) : QByteArray();
    }
    return contents;
}

TEST_F(MainWindow, SaveAsWritesTheSelectedEntry) {
    const Fixture::Archive sample = Sample();
    Drop({WriteArchive("sample.btdx", sample)});
    struct Case {
        const char* Label;
        QString Search;
        int Row;
        std::size_t Entry;
    };
    const Case cases[] = {
        {"stored", "", 0, 0},
        {"compressed", "", 1, 1},
        {"first row after filtering is the first match", "arm", 0, 0},
        {"second match", "arm", 1, 3},
        {"only match", "SKY", 0, 1},
    };
    std::map<QString, QByteArray> expected{{"sample.btdx", Fixture::Build(sample).Bytes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        Search->setText(c.Search);
        SelectRow(c.Row);
        const QString name = QString("out-%1.bin").arg(&c - cases);
        const Answered answers = SaveSelected(Folder.Path(name));
        EXPECT_TRUE(answers.Boxes.empty());
        ASSERT_EQ(answers.Dialogs.size(), 1u);
        expected[name] = sample.Entries[c.Entry].Content;
    }
    // Each entry under the name typed and no other: not, say, under the name the dialog suggested.
    EXPECT_EQ(Contents(Folder.Path({})), expected);
}

TEST_F(MainWindow, TheSaveDialogSuggestsTheEntrysOwnNameAndAsksBeforeReplacing) {
    Fixture::Archive archive;
    archive.Entries = {{"models\\armor\\helmet.obj", "a"},
                       {"sound/fx:boom.wav", "b"},
                       {"plain.txt", "c"},
                       {"dir\\..", "d"},
                       {"a/b/c/", "e"}};
    Drop({WriteArchive("names.btdx", archive)});
    const QString expected[] = {"helmet.obj", "boom.wav", "plain.txt", "", ""};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        SelectRow(row);
        const Answered answers = SaveSelected({});
        ASSERT_EQ(answers.Dialogs.size(), 1u);
        const SaveDialogVisit& dialog = answers.Dialogs[0];
        EXPECT_EQ(dialog.SuggestedName, expected[row]);
        EXPECT_EQ(dialog.NameFilters, QStringList{"すべてのファイル (*)"});
        EXPECT_TRUE(dialog.ConfirmsOverwrite);
        EXPECT_TRUE(dialog.Modal);
        EXPECT_EQ(dialog.Owner, &Form);
        EXPECT_TRUE(dialog.NativeAllowed);
        EXPECT_EQ(dialog.Sidebar, QFileDialog().sidebarUrls()); // the system's places, none of ours
    }
}

// The settings that every Qt program on the machine shares are the user's: their places, history
// and last folder stay as they were, and the program, which keeps nothing between runs, writes no
// settings of its own.
TEST_F(MainWindow, SaveAsLeavesTheUsersSettingsAsTheyWere) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString shared = QDir(config).filePath("QtProject.conf");
    const QByteArray seeded = "[FileDialog]\n"
                              "history=file:///home/someone/projects\n"
                              "lastVisited=file:///home/someone/projects\n"
                              "shortcuts=file:, file:///home/someone, file:///home/someone/projects\n";
    Drop({WriteArchive("sample.btdx", Sample())});
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "with the user's settings" : "with none");
        if (present)
            Fixture::WriteFile(shared, seeded);
        else
            QFile::remove(shared);
        const auto before = Contents(config);
        for (int round = 0; round < 3; ++round) {
            SelectRow(round);
            EXPECT_EQ(SaveSelected(Folder.Path(QString("out-%1.bin").arg(round))).Dialogs.size(), 1u);
            EXPECT_EQ(SaveSelected({}).Dialogs.size(), 1u); // and one cancelled
        }
        EXPECT_EQ(Contents(config), before);
        EXPECT_EQ(QFileInfo::exists(shared), present);
    }
}

// The selection is a row number of the list: it stays while the list still has that row, whatever
// entry the row shows now, and Save As takes the entry the row shows.
TEST_F(MainWindow, TheSelectedRowStaysWhileTheListHasIt) {
    Fixture::Archive archive;
    for (const char* name : {"dir\\zero.txt", "dir\\one.bin", "two.txt", "dir\\three.txt", "four.bin", "dir\\five.txt"})
        archive.Entries.push_back({name, name});
    const QString path = WriteArchive("six.btdx", archive);
    Drop({path});
    SelectRow(2);
    struct Step {
        const char* Label;
        std::function<void()> Do;
        int Rows;
        int Selected; // -1: nothing
        QString Suggested;
    };
    const Step steps[] = {
        {"a filter that keeps four rows", [&] { Type("dir"); }, 4, 2, "three.txt"},
        {"the archive opened again", [&] { Drop({path}); }, 4, 2, "three.txt"},
        {"the clear button", [&] { QTest::mouseClick(Search->RightButton(), Qt::LeftButton); }, 6, 2, "two.txt"},
        {"a filter that keeps one row", [&] { Type("four"); }, 1, -1, ""},
        {"the filter cleared again", [&] { Search->clear(); }, 6, -1, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Label);
        step.Do();
        ASSERT_EQ(List->model()->rowCount(), step.Rows);
        EXPECT_EQ(List->SelectedIndex(), step.Selected);
        EXPECT_EQ(List->currentIndex().row(), step.Selected);
        const Answered answers = SaveSelected({});
        if (step.Selected < 0) {
            EXPECT_TRUE(answers.Dialogs.empty());
        } else {
            ASSERT_EQ(answers.Dialogs.size(), 1u);
            EXPECT_EQ(answers.Dialogs[0].SuggestedName, step.Suggested);
        }
    }
}

// A filter sets the list's row count anew; what the list shows at its top stays, as far as the
// new count lets it: a count that falls far keeps the list at its last page, not its first.
TEST_F(MainWindow, TheTopRowStaysWhereItWasAsTheCountChanges) {
    Fixture::Archive archive;
    for (int i = 0; i < 1000; ++i)
        archive.Entries.push_back(
            {QString("%1-%2").arg(i % 10 == 0 ? "x" : "y").arg(i, 4, 10, QChar('0')).toUtf8(), {}});
    Drop({WriteArchive("thousand.btdx", archive)});
    QScrollBar* scroll = List->verticalScrollBar();
    const struct {
        const char* Search;
        int Rows;
    } cases[] = {{"y", 900}, {"x", 100}, {"x-0990", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Search);
        Search->clear();
        List->setCurrentIndex({});
        List->clearSelection();
        QApplication::processEvents(); // the list laid out for its thousand rows
        scroll->setValue(300);
        QApplication::processEvents();
        ASSERT_EQ(List->rowAt(0), 300);
        Type(c.Search);
        QApplication::processEvents();
        ASSERT_EQ(List->model()->rowCount(), c.Rows);
        EXPECT_EQ(scroll->value(), std::min(300, scroll->maximum()));
    }
}

// Opening releases the previous archive's entries first; when memory runs out after that, the list
// must not go on showing rows of what was released, and the user reads the out-of-memory message.
TEST_F(MainWindow, MemoryRunningOutWhileOpeningLeavesNoRowOfTheReleasedEntries) {
    Drop({WriteArchive("sample.btdx", Sample())});
    Fixture::Archive large;
    // Enough entries that their view is one of the program's large allocations.
    for (int i = 0; i < 1'100'000; ++i)
        large.Entries.push_back({QByteArray("entry-") + QByteArray::number(i), {}});
    const QString largePath = WriteArchive("large.btdx", large);

    std::vector<ShownBox> boxes;
    {
        TMappingFaults faults(2); // the entries and their names get their memory, the list's view does not
        boxes = Drop({largePath});
        EXPECT_GT(faults.Refused(), 0);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, OutOfMemoryShown());
    EXPECT_EQ(List->model()->rowCount(), 0);
    List->viewport()->repaint();

    Type("entry-59999"); // with memory back, the entries that were read can be listed
    ASSERT_EQ(Names().size(), 11);
    EXPECT_EQ(Names().first(), "entry-59999");
}

// Text that left the archive state lives on its own: a row's text, and the entry that Save As
// keeps while its dialog runs, stay whole when another archive is opened meanwhile (under the
// sanitizers, text still borrowed from the released names would be reported). The entry is
// saved from the archive it was taken from.
TEST_F(MainWindow, WhatSaveAsAndTheRowsTookOutlivesTheEntries) {
    Drop({WriteArchive("sample.btdx", Sample())});
    const QString row = List->model()->index(0, 0).data().toString();
    Fixture::Archive other;
    other.Entries = {{"another-archive-entirely.bin", "other"}};
    const QString otherPath = WriteArchive("other.btdx", other);
    SelectRow(1);
    // Runs inside the dialog's event loop, before the dialog is answered.
    QTimer::singleShot(0, &Form, [&] { Form.OpenFile(otherPath); });
    const Answered answers = SaveSelected(Folder.Path("kept.bin"));
    ASSERT_EQ(answers.Dialogs.size(), 1u);
    EXPECT_EQ(answers.Dialogs[0].SuggestedName, "sky.png");
    EXPECT_TRUE(answers.Boxes.empty());
    EXPECT_TRUE(Fixture::ReadFile(Folder.Path("kept.bin")) == Sample().Entries[1].Content);
    EXPECT_EQ(row, "models\\armor\\helmet.obj");
    EXPECT_EQ(Names(), QStringList{"another-archive-entirely.bin"});
}

TEST_F(MainWindow, SavingOverAnExistingFileAsksFirst) {
    Drop({WriteArchive("sample.btdx", Sample())});
    const QString out = Folder.Path("existing.bin");
    Fixture::WriteFile(out, "old");
    SelectRow(0);
    const Answered answers = SaveSelected(out);
    ASSERT_EQ(answers.Boxes.size(), 1u); // the dialog's question, answered yes
    EXPECT_TRUE(answers.Boxes[0].Buttons & QMessageBox::Yes);
    EXPECT_TRUE(Fixture::ReadFile(out) == Sample().Entries[0].Content);
}

// The dialog shows no file behind a link that points nowhere and asks nothing; what the user chose is
// refused in the box, and nothing appears at the link's far end.
TEST_F(MainWindow, SavingOntoALinkThatPointsNowhereCreatesNothing) {
    Drop({WriteArchive("sample.btdx", Sample())});
    ASSERT_TRUE(QDir(Folder.Root()).mkpath("chosen") && QDir(Folder.Root()).mkpath("elsewhere"));
    const QString link = Folder.Path("chosen/readme.txt");
    ASSERT_TRUE(QFile::link("../elsewhere/planted.txt", link));
    SelectRow(0);
    const Answered answers = SaveSelected(link);
    ASSERT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(answers.Boxes[0].Text,
              QString::fromStdString(Messages::CannotCreate(link.toStdString(), "Too many levels of symbolic links")) +
                  ".");
    EXPECT_FALSE(QFileInfo::exists(Folder.Path("elsewhere/planted.txt")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(MainWindow, SaveAsDoesNothingWithoutASelectionOrAnArchive) {
    EXPECT_TRUE(SaveSelected(Folder.Path("x")).Dialogs.empty()); // nothing loaded

    const QString path = WriteArchive("sample.btdx", Sample());
    Drop({path});
    List->clearSelection();
    EXPECT_TRUE(SaveSelected(Folder.Path("x")).Dialogs.empty());

    SelectRow(0);
    ASSERT_TRUE(QFile::remove(path));
    const Answered answers = SaveSelected(Folder.Path("x"));
    EXPECT_TRUE(answers.Dialogs.empty());
    EXPECT_TRUE(answers.Boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(Folder.Path("x")));
}

// An entry's name may hold a zero, where the system would end a path: the dialog suggests a name a
// file can have, and what the user accepts is the file written, never the file whose name ends at
// the zero.
TEST_F(MainWindow, ANameHoldingAZeroNeverSavesOverAnotherFile) {
    Fixture::Archive archive;
    archive.Entries = {{QByteArray("nul\0inside.txt", 14), "the entry's bytes"}};
    Drop({WriteArchive("zero.btdx", archive)});
    const QString nul = Folder.Path("nul");
    Fixture::WriteFile(nul, "the user's own file");
    SelectRow(0);
    const Answered answers = SaveSelected(AsSuggested);
    ASSERT_EQ(answers.Dialogs.size(), 1u);
    EXPECT_EQ(answers.Dialogs[0].SuggestedName, "nul_inside.txt");
    EXPECT_TRUE(answers.Boxes.empty());
    EXPECT_EQ(Fixture::ReadFile(nul), "the user's own file");
    EXPECT_EQ(Fixture::ReadFile(Folder.Path("nul_inside.txt")), "the entry's bytes");
}

// A path is the bytes the desktop sent: an archive whose name and folder are not UTF-8 opens when
// dropped, Save As takes entries from it, and a failure names it as a person reads it.
TEST_F(MainWindow, AnArchiveWhoseNameIsNotUtf8OpensAndSaves) {
    const QByteArray folder = *PathToSystem(Folder.Root()) + "/d\xE9j\xE0";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QString archive = PathFromSystem(folder + "/caf\xE9.btdx");
    Fixture::WriteFile(archive, Fixture::Build(Sample()).Bytes);
    EXPECT_TRUE(Drop({archive}).empty());
    EXPECT_EQ(Names().size(), 4);

    // Qt's dialog can open in no folder whose name is not UTF-8: the first opens in the home
    // folder, the next where the user saved last.
    SelectRow(1);
    const QString out = Folder.Path("sky.png");
    Answered answers = SaveSelected(out);
    ASSERT_EQ(answers.Dialogs.size(), 1u);
    EXPECT_EQ(answers.Dialogs[0].Folder, QDir::homePath());
    EXPECT_TRUE(answers.Boxes.empty());
    EXPECT_TRUE(Fixture::ReadFile(out) == Sample().Entries[1].Content);
    answers = SaveSelected({});
    ASSERT_EQ(answers.Dialogs.size(), 1u);
    EXPECT_EQ(answers.Dialogs[0].Folder, Folder.Root());

    // Gone between the drop and the open.
    answers = AnswerModals([&] {
        EXPECT_TRUE(DropPaths(&Form, {archive}));
        EXPECT_EQ(::unlink(PathToSystem(archive)->constData()), 0);
    });
    ASSERT_EQ(answers.Boxes.size(), 1u);
    const QString readable = Folder.Root() + "/d\uFFFDj\uFFFD/caf\uFFFD.btdx";
    EXPECT_EQ(answers.Boxes[0].Text,
              QString::fromStdString(Messages::CannotOpen(readable.toStdString(), "No such file or directory")));
}

// Save As opens where the user saved last: the folder of the file chosen, which a desktop's own
// dialog does not report as its folder. Before any save, it opens beside the archive.
// A save long enough to show its progress (2 GiB of zeros, compressed): the dialog, owned by the
// window and modal to it, names the entry and what is written; a drop and typing at the window
// while it is up change nothing; Cancel, clicked, stops the save, removes what it wrote and shows
// no box, and the list and its selection are as they were.
TEST_F(MainWindow, ALongSaveShowsItsProgressAndCancelRemovesWhatItWrote) {
    const QString archive = Folder.Path("long.btdx");
    Fixture::WriteZerosArchive(archive, "video\\long.bin", 2047, true);
    Drop({archive});
    Search->setText("o"); // the long entry and the one after it
    SelectRow(0);
    const QStringList rows = Names();
    ASSERT_EQ(rows, (QStringList{"video\\long.bin", "sound\\after.wav"}));
    const QString other = WriteArchive("other.btdx", Sample());
    const QString destination = Folder.Path("long.bin");
    Search->setFocus();

    struct Seen {
        bool Dialog = false;
        QString Label;
        Qt::WindowModality Modality = Qt::NonModal;
        QWidget* Owner = nullptr;
        bool DropTaken = true;
        QString SearchText;
        qint64 Written = -1;
    } seen;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = Form.findChild<QProgressDialog*>("SaveProgress");
        if (seen.Dialog || !dialog || !dialog->isVisible())
            return;
        seen.Dialog = true;
        seen.Label = dialog->labelText();
        seen.Modality = dialog->windowModality();
        seen.Owner = dialog->parentWidget();
        seen.DropTaken = DropPaths(&Form, {other});
        QTest::keyClick(Form.windowHandle(), Qt::Key_X);
        seen.SearchText = Search->text();
        seen.Written = QFileInfo(destination).size();
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    watch.start();
    const Answered answers = SaveSelected(destination);
    watch.stop();

    ASSERT_TRUE(seen.Dialog) << "the save ended before its progress showed";
    EXPECT_TRUE(seen.Label.startsWith("long.bin\n")) << seen.Label.toStdString();
    EXPECT_TRUE(seen.Label.contains(" of 2.00 GiB")) << seen.Label.toStdString();
    EXPECT_EQ(seen.Modality, Qt::WindowModal);
    EXPECT_EQ(seen.Owner, &Form);
    EXPECT_FALSE(seen.DropTaken);
    EXPECT_EQ(seen.SearchText, "o");
    EXPECT_GT(seen.Written, 0);
    EXPECT_TRUE(answers.Boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_EQ(Form.findChild<QProgressDialog*>("SaveProgress"), nullptr);
    EXPECT_EQ(Names(), rows);
    EXPECT_EQ(List->SelectedIndex(), 0);
    EXPECT_EQ(Search->text(), "o");
    // The window goes on: another archive opens.
    EXPECT_TRUE(Drop({other}).empty());
    EXPECT_EQ(Names(), (QStringList{"models\\armor\\helmet.obj", "sound/fx:boom.wav", "Armory.txt"}));
}

// Save As chosen again while a save runs, as an accessibility client's press of the menu item can
// past the progress dialog, starts nothing: no second dialog opens, and the first save ends as the
// user ends it.
TEST_F(MainWindow, SaveAsChosenWhileASaveRunsStartsNoOther) {
    const QString archive = Folder.Path("long.btdx");
    Fixture::WriteZerosArchive(archive, "video\\long.bin", 2047, true);
    Drop({archive});
    Search->setText("o");
    SelectRow(0);
    const QString destination = Folder.Path("long.bin");
    bool pressed = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = Form.findChild<QProgressDialog*>("SaveProgress");
        if (pressed || !dialog || !dialog->isVisible())
            return;
        pressed = true;
        SaveAs->trigger();
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    watch.start();
    const Answered answers = SaveSelected(destination);
    watch.stop();
    ASSERT_TRUE(pressed) << "the save ended before its progress showed";
    EXPECT_EQ(answers.Dialogs.size(), 1u);
    EXPECT_TRUE(answers.Boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_TRUE(Form.acceptDrops());
}

// A long save that fails (the archive cut short after it was opened) closes its progress and shows
// the failure's box; the file keeps the complete buffers written before it.
TEST_F(MainWindow, ALongSaveThatFailsShowsItsBoxAndKeepsWhatItWrote) {
    const QString archive = Folder.Path("long.btdx");
    const std::vector<TOwnedFileData> index = Fixture::WriteZerosArchive(archive, "video\\long.bin", 2047, false);
    Drop({archive});
    SelectRow(1);
    ASSERT_TRUE(QFile::resize(archive, index[1].Offset + (std::int64_t{1} << 30) + 100));
    bool shown = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = Form.findChild<QProgressDialog*>("SaveProgress");
        shown |= dialog != nullptr && dialog->isVisible();
    });
    watch.start();
    const QString destination = Folder.Path("long.bin");
    const Answered answers = SaveSelected(destination);
    watch.stop();
    EXPECT_TRUE(shown);
    ASSERT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(answers.Boxes[0].Text, QString::fromUtf8(Messages::StreamReadError.data()) + ".");
    EXPECT_EQ(Form.findChild<QProgressDialog*>("SaveProgress"), nullptr);
    const qint64 written = QFileInfo(destination).size();
    EXPECT_GT(written, 0);
    EXPECT_LE(written, (std::int64_t{1} << 30) + 100);
    EXPECT_EQ(written % 61440, 0);
}

// A save that ends soon shows no progress at all.
TEST_F(MainWindow, AShortSaveShowsNoProgress) {
    Drop({WriteArchive("sample.btdx", Sample())});
    SelectRow(0);
    bool shown = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] { shown |= Form.findChild<QProgressDialog*>() != nullptr; });
    watch.start();
    EXPECT_TRUE(SaveSelected(Folder.Path("short.bin")).Boxes.empty());
    EXPECT_FALSE(shown);
    EXPECT_TRUE(QFileInfo::exists(Folder.Path("short.bin")));
}

TEST_F(MainWindow, SaveAsOpensWhereTheUserSavedLast) {
    Drop({WriteArchive("sample.btdx", Sample())});
    ASSERT_TRUE(QDir().mkpath(Folder.Path("elsewhere")));
    SelectRow(0);
    Answered answers = SaveSelected(Folder.Path("elsewhere/helmet.obj"));
    ASSERT_EQ(answers.Dialogs.size(), 1u);
    EXPECT_EQ(answers.Dialogs[0].Folder, Folder.Root());
    EXPECT_TRUE(Fixture::ReadFile(Folder.Path("elsewhere/helmet.obj")) == Sample().Entries[0].Content);
    answers = SaveSelected({});
    ASSERT_EQ(answers.Dialogs.size(), 1u);
    EXPECT_EQ(answers.Dialogs[0].Folder, Folder.Path("elsewhere"));
}

// A row that cannot be made fails every paint that shows it: the user is told once, not once for
// every row of every paint, and told again by a later paint once the box is closed.
TEST_F(MainWindow, RowsThatFailToPaintRaiseOneBoxAtATime) {
    Drop({WriteArchive("sample.btdx", Sample())});
    const TLVOwnerDataEvent original = List->OnData();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Answered answers = AnswerModals([&] {
            List->SetOnData([](QObject*, TListItem&) { throw EReadError(); });
            List->viewport()->repaint();
            List->viewport()->repaint();
            List->SetOnData(original);
        });
        ASSERT_EQ(answers.Boxes.size(), 1u);
        EXPECT_EQ(answers.Boxes[0].Text, QString::fromUtf8(Messages::StreamReadError.data()) + ".");
    }
}

TEST_F(MainWindow, AFailedOpenShowsTheBoxAndTheEntriesThatSurvived) {
    Drop({WriteArchive("sample.btdx", Sample())});
    const QString notAnArchive = Folder.Path("notes.txt");
    Fixture::WriteFile(notAnArchive, "just some text, long enough to read a header from");

    std::vector<ShownBox> boxes = Drop({notAnArchive});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Title, static_cast<TApplication*>(qApp)->Title());
    EXPECT_EQ(boxes[0].Text, "Error: Unknown ID.");
    EXPECT_EQ(boxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].Buttons, QMessageBox::Ok);
    EXPECT_TRUE(Names().isEmpty()); // the first archive's entries are gone

    // Records read, names not: every entry listed with an empty name; the search stays applied.
    Fixture::Archive broken = Sample();
    broken.NameTableOffset = 1 << 30;
    const QString brokenPath = WriteArchive("broken.btdx", broken);
    boxes = Drop({brokenPath});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QString::fromStdString(std::string(Messages::StreamReadError)) + ".");
    EXPECT_EQ(Names(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(Row(1)[3], "00030D40");

    Type("sky");
    boxes = Drop({brokenPath});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Search->text(), "sky");
    EXPECT_TRUE(Names().isEmpty());
}

TEST_F(MainWindow, AnArchiveChangedAfterOpeningGivesADefinedMessage) {
    const QString path = WriteArchive("sample.btdx", Sample());
    const QByteArray bytes = Fixture::Build(Sample()).Bytes;
    Drop({path});
    struct Case {
        const char* Label;
        QByteArray Replacement;
        QString Expected;
    };
    const Case cases[] = {
        {"truncated", bytes.left(100), QString::fromUtf8(Messages::StreamReadError.data()) + "."},
        {"replaced by a smaller file", "something else entirely",
         QString::fromUtf8(Messages::StreamReadError.data()) + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        Fixture::WriteFile(path, c.Replacement);
        SelectRow(1);
        const Answered answers = SaveSelected(Folder.Path(QString("out-%1.bin").arg(&c - cases)));
        ASSERT_EQ(answers.Boxes.size(), 1u);
        EXPECT_EQ(answers.Boxes[0].Text, c.Expected);
        EXPECT_EQ(Names().size(), 4); // the list is what was opened
    }
}

TEST_F(MainWindow, AnExtractionFailureShowsItsMessage) {
    Drop({WriteArchive("sample.btdx", Sample())});
    SelectRow(0);
    const QString nowhere = Folder.Path("no/such/folder/out.bin");
    const Answered answers = SaveSelected(nowhere);
    ASSERT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(answers.Boxes[0].Text,
              QString::fromStdString(Messages::CannotCreate(nowhere.toStdString(), "No such file or directory")) + ".");
}

TEST_F(MainWindow, ThePopupMenuOpensFromTheKeyboardAtTheCurrentRow) {
    Drop({WriteArchive("sample.btdx", Sample())});
    SelectRow(2);
    List->setFocus();
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        SCOPED_TRACE(key);
        QTest::keyClick(Form.windowHandle(), key, modifiers); // through the window, as the desktop sends it
        EXPECT_TRUE(Menu->isVisible());
        const QRect row = List->visualRect(List->model()->index(2, 0));
        EXPECT_EQ(Menu->pos(), List->viewport()->mapToGlobal(row.bottomLeft()));
        Menu->hide();
    }
}

// The list under the keyboard at a million rows: Home and End reach the ends, the arrows and pages
// move as they do, a letter typed there chooses nothing and asks for no row, and a click on a
// heading changes nothing.
TEST_F(MainWindow, TheListsKeysMoveBetweenRowsAndALetterChoosesNothing) {
    constexpr int Count = 1'000'000;
    Fixture::Archive archive;
    for (int i = 0; i < Count; ++i)
        archive.Entries.push_back({QByteArray(i % 2 ? "b-" : "a-") + QByteArray::number(i), {}});
    Drop({WriteArchive("many.btdx", archive)});
    int requests = 0;
    const TLVOwnerDataEvent original = List->OnData();
    List->SetOnData([&](QObject* sender, TListItem& item) {
        ++requests;
        original(sender, item);
    });
    List->setFocus();
    SelectRow(1);
    // Page Down moves by the rows that fit on the page, as Qt counts them.
    const int page = List->viewport()->height() / List->verticalHeader()->defaultSectionSize();
    int paged = -1;
    struct Step {
        const char* Label;
        std::function<void()> Press;
        std::function<int()> Row;
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        return [=, this] { QTest::keyClick(List, k, modifiers); };
    };
    const auto row = [](int r) { return [r] { return r; }; };
    const auto stays = [&] { return paged - 1; };
    const Step steps[] = {
        {"End", key(Qt::Key_End), row(Count - 1)},
        {"Home", key(Qt::Key_Home), row(0)},
        {"Ctrl+End", key(Qt::Key_End, Qt::ControlModifier), row(Count - 1)},
        {"Ctrl+Home", key(Qt::Key_Home, Qt::ControlModifier), row(0)},
        {"Down", key(Qt::Key_Down), row(1)},
        {"Page Down",
         [&] {
             QTest::keyClick(List, Qt::Key_PageDown);
             paged = List->currentIndex().row();
         },
         [&] { return paged >= page - 1 && paged <= page + 2 ? paged : -1; }},
        {"Up", key(Qt::Key_Up), stays},
        {"a letter", [&] { QTest::keyClicks(List, "a"); }, stays},
        {"a word", [&] { QTest::keyClicks(List, "b-99"); }, stays},
        {"a heading click",
         [&] {
             QHeaderView* header = List->horizontalHeader();
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                               QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
         },
         stays},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Label);
        step.Press();
        EXPECT_EQ(List->currentIndex().row(), step.Row());
        EXPECT_EQ(List->SelectedIndex(), step.Row());
    }
    QApplication::processEvents(); // the paints that the steps asked for
    requests = 0;
    QTest::keyClicks(List, "a-5");
    QApplication::processEvents();
    EXPECT_EQ(requests, 0) << "a letter asks for no row's text";
}

TEST_F(MainWindow, TheListAsksOnlyForTheRowsItShows) {
    Fixture::Archive archive;
    for (int i = 0; i < 1'000'000; ++i)
        archive.Entries.push_back({QByteArray("entry-") + QByteArray::number(i), {}});
    int requests = 0;
    const TLVOwnerDataEvent original = List->OnData();
    List->SetOnData([&](QObject* sender, TListItem& item) {
        ++requests;
        original(sender, item);
    });
    Drop({WriteArchive("many.btdx", archive)});
    QApplication::processEvents();
    const int visibleRows = List->viewport()->height() / List->verticalHeader()->defaultSectionSize() + 1;
    EXPECT_GT(requests, 0);
    EXPECT_LE(requests, 3 * visibleRows);

    requests = 0;
    List->verticalScrollBar()->setValue(List->verticalScrollBar()->maximum());
    QApplication::processEvents();
    List->viewport()->repaint();
    EXPECT_LE(requests, 3 * visibleRows);
    EXPECT_EQ(Row(999'999)[0], "entry-999999");
}

TEST_F(MainWindow, TheListModelKeepsQtsModelContract) {
    Drop({WriteArchive("sample.btdx", Sample())});
    QAbstractItemModelTester tester(List->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Type("arm");
    Search->clear();
    Drop({WriteArchive("sample2.btdx", Sample())});
    EXPECT_EQ(Names().size(), 4);
}

struct TitleCase {
    const char* Message;
    const char* Shown;
};

TEST(ErrorBox, AddsAFullStopOnlyAfterCharactersPastIt) {
    const TitleCase cases[] = {
        {"Error: Unknown ID", "Error: Unknown ID."},
        {"ends with a stop.", "ends with a stop."},
        {"ends with a space ", "ends with a space "},
        {"ends with a comma,", "ends with a comma,"},
        {"ends with a slash/", "ends with a slash/."},
        {"ends with a digit 1", "ends with a digit 1."},
        {"ストリームからの読み取りエラー", "ストリームからの読み取りエラー."},
        {"日本語。", "日本語。."},
        {"", ""},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(TApplication::BoxText(QString::fromUtf8(c.Message)), QString::fromUtf8(c.Shown)) << c.Message;
}

TEST(ErrorBox, TitleComesFromTheExecutablesName) {
    // This test program is ui_tests: the name without folder, cut at the first stop, lowered after
    // the first character.
    EXPECT_EQ(static_cast<TApplication*>(qApp)->Title(), "ui_tests");
}

TEST(ErrorBox, ShowsEachFailureInItsOwnWordsAndASilentAbortNot) {
    auto* app = static_cast<TApplication*>(qApp);
    struct Case {
        const char* Label;
        std::exception_ptr Failure;
        QStringList Shown;
    };
    const Case cases[] = {
        {"silent abort", std::make_exception_ptr(EAbort()), {}},
        {"the program's own", std::make_exception_ptr(EReadError()), {"ストリームからの読み取りエラー."}},
        {"memory that ran out anywhere", std::make_exception_ptr(std::bad_alloc()), {"メモリが足りません."}},
        {"an array too long to allocate",
         std::make_exception_ptr(std::bad_array_new_length()),
         {"メモリが足りません."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        QStringList shown;
        for (const ShownBox& box : AnswerModals([&] { app->HandleException(c.Failure); }).Boxes)
            shown << box.Text;
        EXPECT_EQ(shown, c.Shown);
    }
}

} // namespace
