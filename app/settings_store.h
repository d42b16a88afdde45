#pragma once

#include <QString>

namespace veilmark {

// Per-user text values (organisation "Quorrel", application "Veilmark"); every value is written
// at the moment it changes.
class SettingsStore {
public:
    QString Get(const QString& key, const QString& defaultValue = {}) const;
    void Save(const QString& key, const QString& value);
};

}  // namespace veilmark
