#include "app/status_line.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <numeric>

namespace qm {

namespace {

constexpr int kSpacing = 4;
constexpr int kNarrowest = 16;  // below this a panel shows nothing at all

}  // namespace

StatusPanel::StatusPanel(int designWidth, QWidget* parent)
    : QLabel(parent), designWidth_(designWidth) {
  setTextFormat(Qt::PlainText);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

int StatusPanel::WholeWidth() const {
  if (isHidden()) return 0;
  if (text().isEmpty()) return designWidth_;
  const int chrome = 2 * frameWidth() + std::max(indent(), 0) + 1;
  return std::max(fontMetrics().horizontalAdvance(text()) + chrome, designWidth_);
}

QSize StatusPanel::sizeHint() const {
  return {WholeWidth(), QLabel::sizeHint().height()};
}

QSize StatusPanel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

QRect StatusPanel::TextRoom() const {
  return contentsRect().adjusted(std::max(indent(), 0), 0, 0, 0);
}

QString StatusPanel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, TextRoom().width());
}

bool StatusPanel::Elided() const {
  return ShownText() != text();
}

void StatusPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, TextRoom(), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                        isEnabled(), ShownText(), foregroundRole());
}

// An elided panel tells its whole text; one shown whole its own tip, if any.
bool StatusPanel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && Elided()) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    return true;
  }
  return QLabel::event(event);
}

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusLine::Add(StatusPanel* panel, int giveWay, bool stretches) {
  panel->setParent(this);
  entries_.push_back({panel, giveWay, stretches});
  Fit();
}

std::vector<int> StatusLine::Widths(int available) const {
  std::vector<int> widths;
  int shown = 0;
  for (const Entry& e : entries_) {
    widths.push_back(e.panel->WholeWidth());
    shown += widths.back() > 0;
  }
  int spare = available - std::accumulate(widths.begin(), widths.end(), 0) -
              kSpacing * std::max(shown - 1, 0);
  if (spare >= 0) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].stretches && !entries_[i].panel->isHidden()) widths[i] += spare;
    return widths;
  }
  std::vector<std::size_t> order(entries_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return entries_[a].giveWay < entries_[b].giveWay;
  });
  for (std::size_t i : order) {
    if (spare >= 0) break;
    if (widths[i] == 0) continue;
    const int cut = std::min(-spare, widths[i]);
    widths[i] -= cut;
    spare += cut;
    if (widths[i] < kNarrowest) {  // gone: its spacing is room too
      spare += widths[i] + kSpacing;
      widths[i] = 0;
    }
  }
  return widths;
}

void StatusLine::Fit() {
  const std::vector<int> widths = Widths(width());
  int x = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    entries_[i].panel->setGeometry(x, 0, widths[i], height());
    if (widths[i] > 0) x += widths[i] + kSpacing;
  }
  updateGeometry();
}

QSize StatusLine::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const Entry& e : entries_) {
    const QSize hint = e.panel->sizeHint();
    if (hint.width() > 0) width += hint.width() + (width > 0 ? kSpacing : 0);
    height = std::max(height, hint.height());
  }
  return {width, height};
}

QSize StatusLine::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

void StatusLine::resizeEvent(QResizeEvent*) {
  Fit();
}

bool StatusLine::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) Fit();
  return QWidget::event(event);
}

}  // namespace qm
