#pragma once
// Test helpers for the environment the core reads: the settings folder
// (XDG_CONFIG_HOME) and scratch folders that vanish with the test.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace orvane::test {

// Points XDG_CONFIG_HOME at a fresh temporary folder for the lifetime of the
// object and restores the previous value afterwards.
class ScopedConfigHome {
public:
    ScopedConfigHome();
    ~ScopedConfigHome();
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;
    QString path() const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// Reads a whole file as bytes; an absent file reads as empty.
QByteArray readFileBytes(const QString& path);

} // namespace orvane::test
