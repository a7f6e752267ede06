/*
 * Copies one character slot from a source character file into a slot of a destination file, which
 * may be the same file. Each side keeps a path (Tavrel1File or Tavrel2File), a list box and a
 * vector of raw slot names in the shared tables. readNames fills the list and the vector from the
 * file, and each side's file button changes the path and reads again. Convert is enabled only
 * while a source row and a non-blank destination row are selected. It asks for confirmation, calls
 * transfer, and then reads both lists again, so nothing stays selected.
 */
#include "editors/transfer/converter.h"

#include "app/variables.h"
#include "fields/qt/text_boxes.h"
#include "formats/characters.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <filesystem>

namespace tavrel::editors {
namespace {

namespace fs = std::filesystem;

// dataFile number of the character file that both sides start on.
constexpr int kCharacterFile = 4;
// Name of the scratch file made in the install directory when source and destination are one file.
const char* const kScratchFile = "temp.tvl";
const QString kNoCharacter = QStringLiteral("No character selected!");
const QString kFilter = QStringLiteral("Tavrel Character Files (tdata4.tvl)");
const QString kDialogTitle = QStringLiteral("Open Source File");

// Raw slot names as read, padded with spaces: index n is slot n + 1 and list row n.
std::vector<std::string>& sourceNames() { return app::variables().tables.SourceCharacterNames; }
std::vector<std::string>& destinationNames() { return app::variables().tables.DestinationCharacterNames; }

// Drops only trailing spaces. "Ann   " gives "Ann", a name made only of spaces gives an empty
// string, and leading spaces stay.
QString trimmedName(const std::string& raw) {
    const auto end = raw.find_last_not_of(' ');
    return fields::fromGameText(end == std::string::npos ? std::string() : raw.substr(0, end + 1));
}

// The path in the platform's separators, used in messages and as the file label passed to the
// character format functions.
std::string pathText(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

}  // namespace

// A replaceable static. The default runs the dialog modally and returns the first file chosen, or
// an empty string on cancel, which chooseFile treats as no choice.
std::function<QString(QFileDialog& dialog)> Converter::runFileDialog = [](QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
};

Converter::Converter()
    : EditorWindow(QStringLiteral("Converter"), QStringLiteral("Tavrel I + II Character Transfer")) {
    auto* content = new QWidget;
    auto* root = new QVBoxLayout(content);

    Label1 = new QLabel(QStringLiteral("Transfer Characters"), content);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setStyleSheet(QStringLiteral("color: red"));
    Label1->setAlignment(Qt::AlignCenter);
    root->addWidget(Label1);

    Label2 = new QLabel(QStringLiteral("Warning:  Mis-use of this facility can be potentially damaging to your files.  "
                                       "Backing up is severely recommended!  For more detailed information press F1."),
                        content);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->setStyleSheet(QStringLiteral("color: blue"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    root->addWidget(Label2);

    auto* status = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("Status:"), content);
    Label3->setObjectName(QStringLiteral("Label3"));
    status->addWidget(Label3, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    StatusLabel1 = new QLabel(content);
    StatusLabel1->setObjectName(QStringLiteral("StatusLabel1"));
    StatusLabel2 = new QLabel(content);
    StatusLabel2->setObjectName(QStringLiteral("StatusLabel2"));
    for (QLabel* l : {StatusLabel1, StatusLabel2}) {
        // A long path wraps rather than widening the window.
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setTextFormat(Qt::PlainText);
        lines->addWidget(l);
    }
    status->addLayout(lines, 1);
    root->addLayout(status);

    // Builds one framed side with a list and a file button; the pointers are taken by reference,
    // so the members themselves are set.
    auto side = [content](QGroupBox*& frame, const char* frameName, const QString& caption, RecordListBox*& list,
                          const char* listName, const QString& accessible, QPushButton*& button,
                          const char* buttonName, const QString& buttonCaption) {
        frame = new QGroupBox(caption, content);
        frame->setObjectName(QString::fromLatin1(frameName));
        auto* l = new QVBoxLayout(frame);
        list = new RecordListBox(frame);
        list->setObjectName(QString::fromLatin1(listName));
        list->setAccessibleName(accessible);
        list->setMinimumSize(260, 240);
        l->addWidget(list, 1);
        button = new QPushButton(buttonCaption, frame);
        button->setObjectName(QString::fromLatin1(buttonName));
        l->addWidget(button);
    };
    auto* frames = new QHBoxLayout;
    side(Frame1, "Frame1", QStringLiteral("Source File:"), TavrelICharacterList, "TavrelICharacterList",
         QStringLiteral("Source characters"), SourceFileButton, "SourceFileButton",
         QStringLiteral("Choose &Source File"));
    side(Frame2, "Frame2", QStringLiteral("Destination File:"), TavrelIICharacterList, "TavrelIICharacterList",
         QStringLiteral("Destination characters"), DestinationFileButton, "DestinationFileButton",
         QStringLiteral("Choose &Destination File"));
    frames->addWidget(Frame1, 1);
    frames->addWidget(Frame2, 1);
    root->addLayout(frames, 1);

    // Starts with the no-character text; only a pick in the destination list changes it.
    WarningLabel = new QLabel(kNoCharacter, content);
    WarningLabel->setObjectName(QStringLiteral("WarningLabel"));
    WarningLabel->setAlignment(Qt::AlignCenter);
    WarningLabel->setWordWrap(true);
    root->addWidget(WarningLabel);

    ConvertButton = new QPushButton(QStringLiteral("Con&vert"), content);
    ConvertButton->setObjectName(QStringLiteral("ConvertButton"));
    // Stays disabled until updateConvertEnabled finds both sides picked.
    ConvertButton->setEnabled(false);
    makeCloseButton(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ConvertButton);
    buttons->addWidget(CloseButton);
    buttons->addStretch(1);
    root->addLayout(buttons);

    // The window keeps its width whatever the length of the paths shown.
    content->setFixedWidth(640);

    connect(SourceFileButton, &QPushButton::clicked, this, &Converter::SourceFileButton_Click);
    connect(DestinationFileButton, &QPushButton::clicked, this, &Converter::DestinationFileButton_Click);
    connect(TavrelICharacterList, &RecordListBox::picked, this, &Converter::TavrelICharacterList_Click);
    connect(TavrelIICharacterList, &RecordListBox::picked, this, &Converter::TavrelIICharacterList_Click);
    connect(ConvertButton, &QPushButton::clicked, this, &Converter::ConvertButton_Click);
    setContent(content);
}

// Blank means exactly kCharacterNameWidth spaces; an empty string or a shorter run of spaces is
// not blank.
bool Converter::blank(const std::string& name) { return name == std::string(kCharacterNameWidth, ' '); }

// Returns the 0-based row only when the current row is also selected, since a list can keep a
// current row after its selection is cleared; otherwise returns -1.
int Converter::selectedRow(const RecordListBox* list) {
    const int row = list->currentRow();
    return row >= 0 && list->item(row)->isSelected() ? row : -1;
}

// --- names ------------------------------------------------------------------------------

bool Converter::readFiles(bool) {
    // Both sides start on the character file of the directory in use.
    Tavrel1File = Tavrel2File = QDir::toNativeSeparators(fileText(dataFile(kCharacterFile)));
    // The opening flag is ignored, so a re-load also resets both paths to the directory's
    // character file before the status is shown.
    showStatus();
    // When that file is missing, the status shows the paths, neither list is read, and the window
    // still opens.
    if (!fs::exists(app::toPath(Tavrel1File))) return true;
    readNames(Side::Source);
    readNames(Side::Destination);
    return true;
}

// The list and the names are emptied first, so after a failed read the side shows nothing and
// false is returned.
bool Converter::readNames(Side side) {
    const bool source = side == Side::Source;
    RecordListBox* list = source ? TavrelICharacterList : TavrelIICharacterList;
    std::vector<std::string>& names = source ? sourceNames() : destinationNames();
    const QString& file = source ? Tavrel1File : Tavrel2File;
    list->clear();
    names.clear();

    Bytes data;
    if (const Status s = readWholeFile(app::toPath(file), data); !s) {
        fileFailure(source ? QStringLiteral("The source characters could not be read")
                           : QStringLiteral("The destination characters could not be read"),
                    s);
        return false;
    }
    // The path text only labels warnings; the slot names come from the bytes already read.
    CharacterSlotNames read = readCharacterSlotNames(data, pathText(file));
    addWarnings(read.warnings);
    names = std::move(read.names);
    const QString blankText = source ? QStringLiteral("<deleted or unnamed>") : QStringLiteral("<un-usable>");
    // List record ids are slot numbers from 1, so row n is slot n + 1. A blank slot is shown as
    // deleted on the source side and as unusable on the destination side.
    for (std::size_t n = 0; n < names.size(); ++n)
        list->addRecord(blank(names[n]) ? blankText : trimmedName(names[n]), int(n + 1));
    return true;
}

void Converter::showStatus() {
    StatusLabel1->setText(QStringLiteral("Source File = '") + Tavrel1File + QStringLiteral("'."));
    StatusLabel2->setText(QStringLiteral("Destination File = '") + Tavrel2File + QStringLiteral("'."));
    // A longer path takes more lines: the window grows to show them.
    if (mdiArea()) fixSize();
}

// --- choosing files ------------------------------------------------------------------------

QString Converter::chooseFile(const QString& dialogName) {
    // The dialog opens in the data directory and accepts only an existing file.
    QFileDialog dialog(messageParent(), kDialogTitle, app::variables().DataDirectory, kFilter);
    dialog.setObjectName(dialogName);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A cancel gives an empty string, which fails the .tvl test and so is also returned as empty.
    // Any .tvl name passes, not only the name in the filter.
    const QString chosen = runFileDialog(dialog);
    // Only a data file of the game's kind is taken, whatever the case of its name.
    if (!chosen.endsWith(QStringLiteral(".tvl"), Qt::CaseInsensitive)) return {};
    return QDir::toNativeSeparators(chosen);
}

void Converter::SourceFileButton_Click() {
    // A cancelled or non-.tvl choice keeps the old path and list; the status is refreshed in
    // either case.
    const QString chosen = chooseFile(QStringLiteral("SourceFiles"));
    if (!chosen.isEmpty()) {
        Tavrel1File = chosen;
        readNames(Side::Source);
        // The source list was just refilled with nothing selected, so this turns Convert off.
        updateConvertEnabled();
        showWarnings();
    }
    showStatus();
}

void Converter::DestinationFileButton_Click() {
    const QString chosen = chooseFile(QStringLiteral("DestinationFiles"));
    if (!chosen.isEmpty()) {
        Tavrel2File = chosen;
        // The destination list was just refilled with nothing selected, so this turns Convert off;
        // the warning text stays as it was.
        readNames(Side::Destination);
        updateConvertEnabled();
        showWarnings();
    }
    showStatus();
}

// --- picking ------------------------------------------------------------------------------

void Converter::updateConvertEnabled() {
    // Example: source row 2 and destination row 0 are selected, and slot 1's name is all spaces.
    // blankDestination is true, so Convert stays off.
    const int d = selectedRow(TavrelIICharacterList);
    // A blank destination slot is never overwritten.
    const bool blankDestination = d >= 0 && std::size_t(d) < destinationNames().size() &&
                                  blank(destinationNames()[std::size_t(d)]);
    ConvertButton->setEnabled(selectedRow(TavrelICharacterList) >= 0 && d >= 0 && !blankDestination);
}

void Converter::TavrelICharacterList_Click() { updateConvertEnabled(); }

void Converter::TavrelIICharacterList_Click() {
    updateConvertEnabled();
    const int d = selectedRow(TavrelIICharacterList);
    // With no selection, or a row beyond the names read, the warning text is left as it was.
    if (d < 0 || std::size_t(d) >= destinationNames().size()) return;
    const std::string& name = destinationNames()[std::size_t(d)];
    // A blank slot brings back the no-character text; any other slot is named by its trimmed name.
    WarningLabel->setText(blank(name) ? kNoCharacter
                                      : QStringLiteral("This will destroy the character ") +
                                            fields::oneLine(trimmedName(name)) +
                                            QStringLiteral(" forever !!"));
}

// --- the transfer -----------------------------------------------------------------------------

void Converter::ConvertButton_Click() {
    const int s = selectedRow(TavrelICharacterList);
    const int d = selectedRow(TavrelIICharacterList);
    if (s < 0 || d < 0) return;
    // Nothing is read or written unless the user confirms.
    if (!ask(QStringLiteral("        Do you REALLY want to do this?\r\rThe destination character will be lost forever!")))
        return;
    // Rows are 0-based and slots 1-based, so row 0 is passed as slot 1.
    const Status status = transfer(std::size_t(s) + 1, std::size_t(d) + 1);
    // The failure is reported, and both lists are read again below in either case.
    if (!status) fileFailure(QStringLiteral("The character could not be transferred; both files are as they were"), status);
    // Both lists show the files as they are now, with nothing chosen.
    ConvertButton->setEnabled(false);
    // Re-reading clears both lists, so no row stays selected and Convert stays off until new rows
    // are picked.
    readNames(Side::Source);
    readNames(Side::Destination);
    showWarnings();
}

tavrel::Status Converter::transfer(std::size_t sourceSlot, std::size_t destinationSlot) {
    // Each path is kept both as a filesystem path for I/O and as native text for messages.
    const fs::path source = app::toPath(Tavrel1File);
    const fs::path destination = app::toPath(Tavrel2File);
    const std::string sourceName = pathText(Tavrel1File);
    const std::string destinationName = pathText(Tavrel2File);
    Bytes from;
    // The whole source file is read first, and every later step works from these bytes.
    if (Status s = readWholeFile(source, from); !s) return s;
    // Copies slot sourceSlot of the source bytes into slot destinationSlot of the given buffer and
    // returns its status unchanged.
    auto copy = [&](Bytes& to) {
        return copyCharacterSlot(from, sourceSlot, to, destinationSlot, sourceName, destinationName);
    };

    std::error_code ec;
    // Equal text, or the same file on disk, counts as one file. An error from fs::equivalent, such
    // as a missing file, makes it return false, so the files are then treated as two.
    const bool sameFile = Tavrel1File == Tavrel2File || fs::equivalent(source, destination, ec);
    // With two files, the destination is patched through copy, and no scratch file is made.
    if (!sameFile) return patchFile(destination, copy);

    // One file is both source and destination: the slot goes into a scratch copy
    // of it in the install directory, which then replaces the file. The scratch
    // copy is the program's own file, made new; it is never written through a
    // link planted under its name.
    Bytes scratchBytes = from;
    // The slot is written into a copy of the bytes, so copy still reads the source slot from the
    // unaltered from.
    if (Status s = copy(scratchBytes); !s) return s;
    const fs::path installDir = app::installDirectoryPath();
    // A failed scratch write returns before the guard below exists, so no removal is tried. The
    // message names the destination and adds the cause.
    if (Status s = writeOwnFile(installDir, kScratchFile, scratchBytes); !s)
        return Status::failure("The scratch copy of " + destinationName + " could not be made. " + s.message);
    // From this point on, the scratch file is removed whenever the function returns, with errors
    // ignored, whether or not the final write succeeds.
    struct RemoveScratch {
        fs::path path;
        ~RemoveScratch() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } removeScratch{installDir / kScratchFile};
    // The file itself is rewritten from the bytes in memory; the guard removes the scratch file
    // after this write returns.
    return writeWholeFile(source, scratchBytes);
}

// Adds the converter to the launch list under the ConverterButton name.
void registerConverter(std::vector<app::EditorLaunch>& launches) {
    EditorWindow::registerFor<Converter>(launches, QStringLiteral("ConverterButton"));
}

}  // namespace tavrel::editors
