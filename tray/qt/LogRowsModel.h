// The log window's rows for a Qt list: Time, Title and Description of each
// record, parsed only when the list draws the row.
#pragma once

#include <QAbstractTableModel>

#include "tray/logwindow/LogWindowModel.h"

namespace zsr::tray::qt {

class LogRowsModel final : public QAbstractTableModel {
public:
    LogRowsModel(QObject* parent, const LogWindowModel& model) : QAbstractTableModel(parent), m_model(model) {}

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const LogWindowModel& m_model;
};

}  // namespace zsr::tray::qt
