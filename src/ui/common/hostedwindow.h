#pragma once
// A management window hosted in a tab of the navigation window. It keeps
// its grid settings per operator and asks before losing unsaved changes.

#include <QWidget>

namespace hl {

class DataGrid;

class HostedWindow : public QWidget {
    Q_OBJECT
public:
    // `name` is the window's name: the key of its grid settings and the
    // prefix of its button permissions.
    HostedWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);

    QString windowName() const { return objectName(); }
    QString caption() const { return caption_; }

    // The grid whose columns the operator may set; settings are applied when
    // the window is shown the first time and saved when it closes.
    void setSettingsGrid(DataGrid* grid) { settingsGrid_ = grid; }
    DataGrid* settingsGrid() const { return settingsGrid_; }

    // Applies the operator's grid settings the first time it is called
    // (hosting does it; a window shown otherwise does it when shown).
    void applySettingsOnce();

    // Unsaved changes make the closing protocol ask first.
    virtual bool hasUnsavedChanges() const { return false; }
    // The closing protocol: asks when there are unsaved changes, saves the
    // grid settings. False: the window stays open.
    bool closeProtocol();

signals:
    void closed(HostedWindow* w);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString caption_;
    DataGrid* settingsGrid_ = nullptr;
    bool applied_ = false;
    bool protocolDone_ = false;
};

// A modal window that applies and saves the operator's grid settings too.
void ApplyGridSettingsOf(const QString& window, DataGrid* grid);
void SaveGridSettingsOf(const QString& window, DataGrid* grid);

}  // namespace hl
