#pragma once
// The on-screen log's list box. Every line is one row of one height, so a row's place is its
// number times that height. QListView lays all its rows out again after every insertion:
// with the event loop running, each pass would cost as much as the whole log, and the cost
// per line would grow with the log. Here placing, painting and scrolling touch the rows in
// view only.
#include <QListWidget>

class TListaBitacora : public QListWidget {
public:
    using QListWidget::QListWidget;

    QRect visualRect(const QModelIndex &Indice) const override;
    QModelIndex indexAt(const QPoint &Punto) const override;
    void scrollTo(const QModelIndex &Indice, ScrollHint Pista) override;
    // QListView's own layout and change handling are what this view does without.
    void doItemsLayout() override { QAbstractItemView::doItemsLayout(); }

protected:
    void rowsInserted(const QModelIndex &Padre, int Primera, int Ultima) override;
    void rowsAboutToBeRemoved(const QModelIndex &Padre, int Primera, int Ultima) override;
    void dataChanged(const QModelIndex &Desde, const QModelIndex &Hasta,
                     const QList<int> &Papeles) override {
        QAbstractItemView::dataChanged(Desde, Hasta, Papeles);
    }
    void reset() override;

    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }

    void updateGeometries() override;
    void resizeEvent(QResizeEvent *Evento) override;
    void changeEvent(QEvent *Evento) override;
    void scrollContentsBy(int Dx, int Dy) override { viewport()->scroll(Dx, Dy); }

    void setSelection(const QRect &Rect, QItemSelectionModel::SelectionFlags Banderas) override;
    QRegion visualRegionForSelection(const QItemSelection &Seleccion) const override;
    QModelIndexList selectedIndexes() const override;
    QModelIndex moveCursor(CursorAction Accion, Qt::KeyboardModifiers) override;
    void paintEvent(QPaintEvent *Evento) override;

private:
    int AltoFila() const;
    mutable int FAltoFila = 0;
    bool FGeometriaPendiente = false;
};
