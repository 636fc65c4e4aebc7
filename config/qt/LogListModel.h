// A log list that asks the presenter for each line it draws: the list holds
// only a count, so a log of millions of lines opens and scrolls at once.
#pragma once

#include <QAbstractListModel>

#include "config/MainForm.h"

namespace zsr::config::qt {

class LogListModel final : public QAbstractListModel {
public:
    LogListModel(QObject* parent, const TMainForm& form, LogSide side)
        : QAbstractListModel(parent), m_form(form), m_side(side) {}

    // The presenter has new lines.
    void SetLineCount(size_t count);

    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const TMainForm& m_form;
    LogSide m_side;
    int m_count = 0;
};

}  // namespace zsr::config::qt
