/*
 * Builds a window from the request's title, message and suggested name around an embedded Qt file
 * chooser. Accepting the chooser stores the path in mChosen before done() records
 * kSaveFolderSaved; rejecting it, or accepting without a path, ends with 0. CopyAnswer reads both
 * the dialog's result and mChosen, so its answer is settled once the dialog has finished.
 */
#include "CPFSaveFolderDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"

namespace CPF
{
CPFSaveFolderDialog::CPFSaveFolderDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    setWindowTitle(QStringOf(ValueForKey(request, kSaveFolderTitleKey)));
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(QStringOf(ValueForKey(request, kSaveFolderMessageKey)), this);
    message->setObjectName("message");
    message->setWordWrap(true);
    layout->addWidget(message);

    // Qt's own chooser inside our window: the host's toolkit is not ours to
    // use, and a platform dialog would be a window of its own.
    mChooser = new QFileDialog(this);
    // A QFileDialog is a top-level window even with a parent; as a plain widget it takes its place
    // in the layout instead.
    mChooser->setWindowFlags(Qt::Widget);
    mChooser->setOption(QFileDialog::DontUseNativeDialog, true);
    mChooser->setAcceptMode(QFileDialog::AcceptSave);
    mChooser->setFileMode(QFileDialog::AnyFile);
    mChooser->setDirectory(QDir::home());
    mChooser->selectFile(QStringOf(ValueForKey(request, kSaveFolderNameKey)));
    layout->addWidget(mChooser);
    connect(mChooser, &QFileDialog::accepted, this,
            [this]
            {
                const QStringList chosen = mChooser->selectedFiles();
                mChosen = chosen.isEmpty() ? QString() : chosen.front();
                done(mChosen.isEmpty() ? 0 : kSaveFolderSaved);
            });
    connect(mChooser, &QFileDialog::rejected, this, [this] { done(0); });
}

// The caller releases the returned dictionary. Button and path go together: without a stored path
// the button is 0 and the path key is left out.
CFDictionaryRef CPFSaveFolderDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    const bool bSaved = result() == kSaveFolderSaved && !mChosen.isEmpty();
    SetNumberForKey(answer, kAnswerButtonKey, bSaved ? kSaveFolderSaved : 0);
    if (bSaved)
        SetTextForKey(answer, kSaveFolderPathKey, mChosen.toStdString());
    return answer;
}
}  // namespace CPF
