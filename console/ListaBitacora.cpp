/*
 * Draws and scrolls a list whose rows all share one height, so a row's place, a hit test, a
 * selection and the part to paint all come from multiplying or dividing by AltoFila(). Scroll
 * positions are in pixels. The height is measured on first need and kept until a reset, a font
 * change or a style change zeroes it. Insertions only mark the scroll range as stale;
 * updateGeometries brings it up to date later, or scrollTo does so at once when it needs it.
 */
#include "console/ListaBitacora.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

// The result is in viewport coordinates: with rows 20 high and the bar at 50, row 3 starts at 60 -
// 50 = 10. An index that is invalid, past the end or of another model gives the null rectangle
// that scrollTo tests for.
QRect TListaBitacora::visualRect(const QModelIndex &Indice) const {
    if (!Indice.isValid() || Indice.model() != model() || Indice.row() >= count())
        return QRect();
    return QRect(-horizontalOffset(), Indice.row() * AltoFila() - verticalOffset(),
                 viewport()->width(), AltoFila());
}

QModelIndex TListaBitacora::indexAt(const QPoint &Punto) const {
    const int y = Punto.y() + verticalOffset();
    // Negative positions must go before the division, which rounds toward zero: -5 / 20 would give
    // row 0.
    if (y < 0 || Punto.x() < 0 || Punto.x() >= viewport()->width())
        return QModelIndex();
    const int fila = y / AltoFila();
    return fila < count() ? model()->index(fila, 0) : QModelIndex();
}

void TListaBitacora::scrollTo(const QModelIndex &Indice, ScrollHint Pista) {
    // With a stale range, setValue would stop at the old maximum and a line just added would stay
    // out of view.
    if (FGeometriaPendiente)
        updateGeometries();
    const QRect r = visualRect(Indice);
    if (r.isNull())
        return;
    const int alto = viewport()->height();
    const int arriba = Indice.row() * AltoFila();
    // EnsureVisible, the hint without a branch of its own, moves only as far as needed: in a
    // viewport 100 high with the bar at 0, row 9 at 180 gives 180 + 20 - 100 = 100. A row in full
    // view leaves the value alone.
    int valor = verticalScrollBar()->value();
    if (Pista == PositionAtTop)
        valor = arriba;
    else if (Pista == PositionAtBottom)
        valor = arriba + AltoFila() - alto;
    else if (Pista == PositionAtCenter)
        valor = arriba - (alto - AltoFila()) / 2;
    else if (r.top() < 0)
        valor = arriba;
    else if (r.bottom() >= alto)
        valor = arriba + AltoFila() - alto;
    // The bar clamps the value: row 0 at the bottom gives 20 - 100 = -80 and lands on 0.
    verticalScrollBar()->setValue(valor);
}

void TListaBitacora::rowsInserted(const QModelIndex &Padre, int Primera, int Ultima) {
    QAbstractItemView::rowsInserted(Padre, Primera, Ultima);
    // The scroll range follows once per pass of the event loop, not line by line.
    if (!FGeometriaPendiente) {
        // While this is set, further insertions queue nothing: 500 lines added in one go cost one
        // update.
        FGeometriaPendiente = true;
        QTimer::singleShot(0, this, [this] {
            // A resize or scrollTo may have done the update before the timer fires.
            if (FGeometriaPendiente)
                updateGeometries();
        });
    }
}

void TListaBitacora::rowsAboutToBeRemoved(const QModelIndex &Padre, int Primera, int Ultima) {
    QAbstractItemView::rowsAboutToBeRemoved(Padre, Primera, Ultima);
    // This only queues the repaint, which is drawn once the rows are gone and those below have
    // moved up.
    viewport()->update();
}

void TListaBitacora::reset() {
    // Cleared first, so that a height asked for during the base class's reset is measured anew.
    FAltoFila = 0;
    QAbstractItemView::reset();
}

int TListaBitacora::horizontalOffset() const { return horizontalScrollBar()->value(); }

int TListaBitacora::verticalOffset() const { return verticalScrollBar()->value(); }

void TListaBitacora::updateGeometries() {
    FGeometriaPendiente = false;
    QAbstractItemView::updateGeometries();
    const int alto = AltoFila();
    verticalScrollBar()->setSingleStep(alto);
    verticalScrollBar()->setPageStep(std::max(alto, viewport()->height()));
    // Ten rows of 20 in a viewport of 120 give 0 to 80, where the last row touches the bottom
    // edge. Content that fits gives 0.
    verticalScrollBar()->setRange(0, std::max(0, count() * alto - viewport()->height()));
    horizontalScrollBar()->setRange(0, 0);
}

void TListaBitacora::resizeEvent(QResizeEvent *Evento) {
    QAbstractItemView::resizeEvent(Evento);
    updateGeometries();
}

void TListaBitacora::changeEvent(QEvent *Evento) {
    if (Evento->type() == QEvent::FontChange || Evento->type() == QEvent::StyleChange)
        FAltoFila = 0;
    QListWidget::changeEvent(Evento);
}

void TListaBitacora::setSelection(const QRect &Rect, QItemSelectionModel::SelectionFlags Banderas) {
    const QRect r = Rect.normalized();
    const int primera = std::max(0, (r.top() + verticalOffset()) / AltoFila());
    const int ultima = std::min(count() - 1, (r.bottom() + verticalOffset()) / AltoFila());
    // Nothing is touched when the list is empty or the rectangle lies below the last row. The
    // empty selection is still passed on, so that flags asking to clear take effect.
    if (primera > ultima) {
        selectionModel()->select(QItemSelection(), Banderas);
        return;
    }
    selectionModel()->select(QItemSelection(model()->index(primera, 0), model()->index(ultima, 0)),
                             Banderas);
}

QRegion TListaBitacora::visualRegionForSelection(const QItemSelection &Seleccion) const {
    QRegion region;
    // The rows of a range are adjacent, so uniting the first and last rectangles covers those
    // between.
    for (const QItemSelectionRange &rango : Seleccion)
        region += visualRect(rango.topLeft()) | visualRect(rango.bottomRight());
    return region & viewport()->rect();
}

QModelIndexList TListaBitacora::selectedIndexes() const {
    return selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
}

QModelIndex TListaBitacora::moveCursor(CursorAction Accion, Qt::KeyboardModifiers) {
    if (count() == 0)
        return QModelIndex();
    // Without a current row the start is -1, so moving down reaches row 0.
    const int actual = currentIndex().isValid() ? currentIndex().row() : -1;
    const int pagina = std::max(1, viewport()->height() / AltoFila());
    int fila = actual;
    switch (Accion) {
    case MoveUp:
    case MovePrevious:
        fila = actual - 1;
        break;
    case MoveDown:
    case MoveNext:
        fila = actual + 1;
        break;
    case MovePageUp:
        fila = actual - pagina;
        break;
    case MovePageDown:
        fila = actual + pagina;
        break;
    case MoveHome:
        fila = 0;
        break;
    case MoveEnd:
        fila = count() - 1;
        break;
    default:
        break;
    }
    // Paging down 5 from row 8 of 10 gives 13, clamped to 9. The early return on an empty list
    // keeps the upper bound from falling below 0.
    return model()->index(std::clamp(fila, 0, count() - 1), 0);
}

void TListaBitacora::paintEvent(QPaintEvent *Evento) {
    if (count() == 0)
        return;
    QPainter p(viewport());
    QStyleOptionViewItem opcion;
    initViewItemOption(&opcion);
    const QRect zona = Evento->rect();
    // Only exposed rows are painted: y 0 to 39 with the bar at 50 and rows of 20 gives rows 2 to
    // 4.
    const int primera = std::max(0, (zona.top() + verticalOffset()) / AltoFila());
    const int ultima = std::min(count() - 1, (zona.bottom() + verticalOffset()) / AltoFila());
    const QModelIndex actual = currentIndex();
    for (int fila = primera; fila <= ultima; ++fila) {
        const QModelIndex indice = model()->index(fila, 0);
        // A fresh copy for each row keeps one row's selected or focus state from carrying over to
        // the next.
        QStyleOptionViewItem o = opcion;
        o.rect = visualRect(indice);
        if (selectionModel()->isSelected(indice))
            o.state |= QStyle::State_Selected;
        if (indice == actual && hasFocus())
            o.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(indice)->paint(&p, o, indice);
    }
}

// The result is at least 1, since callers divide by it.
int TListaBitacora::AltoFila() const {
    if (FAltoFila <= 0) {
        QStyleOptionViewItem opcion;
        initViewItemOption(&opcion);
        const QModelIndex muestra = count() > 0 ? model()->index(0, 0) : QModelIndex();
        FAltoFila = muestra.isValid()
                        ? itemDelegateForIndex(muestra)->sizeHint(opcion, muestra).height()
                        : 0;
        if (FAltoFila <= 0)
            FAltoFila = std::max(1, fontMetrics().height());
    }
    return FAltoFila;
}
