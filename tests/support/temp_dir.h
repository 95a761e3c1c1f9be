#pragma once
// A scratch folder removed when the test ends.

#include <QDir>
#include <QTemporaryDir>

namespace ledsign::test {

class TempDir {
  public:
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
};

}  // namespace ledsign::test
