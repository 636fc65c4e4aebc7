// The log window's rows for a Qt list: the cells of each record under the
// presenter's column titles, read from the presenter only when the list draws
// the row.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "tray/logwindow/LogWindowPresenter.h"

namespace zsr::tray::qt {

class LogRowsModel final : public QAbstractTableModel {
public:
    LogRowsModel(QObject* parent, const LogWindowPresenter& rows) : QAbstractTableModel(parent), m_rows(rows) {}

    void SetTitles(QStringList titles);
    void SetRowCount(size_t count);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const LogWindowPresenter& m_rows;
    QStringList m_titles;
    int m_rowCount = 0;
};

}  // namespace zsr::tray::qt
