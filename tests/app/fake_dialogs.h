#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "app/dialogs.h"

namespace veilmark::test {

// Answers every box at once from fields the test sets, and keeps what was asked and shown, in
// order. Hooks run while a box "is open", that is while whoever showed it waits for the answer.
class FakeDialogs final : public Dialogs {
public:
    struct ShownReport {
        QString text;
        QString title;
    };

    // Answers.
    std::function<QStringList()> openFiles = [] { return QStringList{}; };
    std::deque<QString> folderAnswers;  // "" once they run out
    QString inputAnswer;
    bool questionAnswer = false;

    // What was asked and shown.
    QStringList messages;
    QStringList questions;
    std::vector<ShownReport> reports;
    QString openTitle;
    QList<FileFilter> openFilters;
    std::vector<std::pair<QString, QString>> folderPicks;  // title, start folder
    QList<QStringList> inputs;                             // prompt, proposal
    QStringList openedFolders;

    std::function<void(const QString&)> whileMessageShows;
    std::function<void(const QString&)> whileReportShows;

    void Message(const QString& text) override {
        messages.append(text);
        if (whileMessageShows) {
            whileMessageShows(text);
        }
    }
    bool Question(const QString& text) override {
        questions.append(text);
        return questionAnswer;
    }
    void Report(const QString& text, const QString& title) override {
        reports.push_back({text, title});
        if (whileReportShows) {
            whileReportShows(text);
        }
    }
    QStringList OpenFiles(const QString& title, const QList<FileFilter>& filters) override {
        openTitle = title;
        openFilters = filters;
        return openFiles();
    }
    QString PickFolder(const QString& title, const QString& startFolder) override {
        folderPicks.emplace_back(title, startFolder);
        if (folderAnswers.empty()) {
            return {};
        }
        QString answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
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
