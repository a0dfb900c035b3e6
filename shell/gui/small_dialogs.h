// The small modal dialogs: New Configuration (a number of devices, 1 to 60), Port Assignment (the port
// list tested as the person picks) and About.
#pragma once

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;

namespace torvex::shell {
class PortAssignment;
}

namespace torvex::shell::gui {

class NewConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewConfigDialog(QWidget* parent);
    QLineEdit* count_field() const { return count_; }
    std::optional<int> count() const { return count_value_; }
    void accept() override;

private:
    QLineEdit* count_;
    std::optional<int> count_value_;
};

class PortDialog : public QDialog {
    Q_OBJECT
public:
    // `assignment` does the tests; the dialog shows its answers.
    PortDialog(PortAssignment& assignment, QWidget* parent);
    QComboBox* port_list() const { return list_; }
    void accept() override;
    void reject() override;

private:
    int item() const;
    PortAssignment& assignment_;
    QComboBox* list_;
};

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
};

}  // namespace torvex::shell::gui
