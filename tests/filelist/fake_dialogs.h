#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/dialogs.h"

namespace veilmark::test {

// Answers every box from fields the test sets, and remembers what was asked.
class FakeDialogs final : public Dialogs {
public:
    // Answers.
    std::function<QStringList()> openFiles = [] { return QStringList{}; };
    QString inputAnswer;
    QString pickAnswer;
    bool questionAnswer = false;

    // What was asked, in order.
    QStringList messages;
    QStringList questions;
    QStringList reports;
    QString openTitle;
    QList<FileFilter> openFilters;
    QList<QStringList> inputs;  // prompt, proposal
    QList<QStringList> picks;   // title, start folder
    QStringList openedFolders;

    void Message(const QString& text) override { messages.append(text); }
    bool Question(const QString& text) override {
        questions.append(text);
        return questionAnswer;
    }
    void Report(const QString& text, const QString&) override { reports.append(text); }
    QStringList OpenFiles(const QString& title, const QList<FileFilter>& filters) override {
        openTitle = title;
        openFilters = filters;
        return openFiles();
    }
    QString PickFolder(const QString& title, const QString& startFolder) override {
        picks.append({title, startFolder});
        return pickAnswer;
    }
    QString InputText(const QString& prompt, const QString& proposal) override {
        inputs.append({prompt, proposal});
        return inputAnswer;
    }
    void OpenFolder(const QString& folder) override { openedFolders.append(folder); }
};

// Counts like the window's busy pointer and remembers whether it ever showed.
class FakeBusySign final : public BusySign {
public:
    int held = 0;
    int begun = 0;
    bool IsBusy() const override { return held > 0; }
    void BeginBusy() override {
        ++held;
        ++begun;
    }
    void EndBusy() override { --held; }
};

}  // namespace veilmark::test
