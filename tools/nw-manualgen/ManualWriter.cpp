/*
 * Lays the pages out through one painter on a PDF writer, which sends its bytes to a save file.
 * The three are nested, so painting ends and the writer is gone before the file is committed. A
 * failure while painting cancels the file and returns the reason.
 */
#include "tools/nw-manualgen/ManualWriter.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace nw::manualgen {

std::string writeManual(const std::filesystem::path& path, const std::vector<ManualPage>& pages, bool phone) {
    const std::string where = path.string() + ": ";
    // Checked before anything is opened, as the document title below is taken from the first page.
    if (pages.empty()) return where + "no pages";
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) return where + file.errorString().toStdString();
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(QString::fromStdString(pages.front().title));
        pdf.setCreator("nw-manualgen");
        // Resolution and page layout are set before painting begins, because the drawing area read
        // below depends on them.
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(phone ? QPageSize::A6 : QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            file.cancelWriting();
            return where + "cannot start the PDF";
        }
        const QRect area = painter.viewport();
        QFont titleFont("DejaVu Sans");
        titleFont.setPointSizeF(phone ? 14 : 22);
        titleFont.setBold(true);
        QFont bodyFont("DejaVu Sans");
        bodyFont.setPointSizeF(phone ? 8 : 12);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The writer starts with a page already open, so only the second and later ones are
            // added. Adding one for i = 0 would leave a blank page in front.
            if (i > 0 && !pdf.newPage()) {
                painter.end();
                file.cancelWriting();
                return where + "cannot add page " + std::to_string(i + 1);
            }
            painter.setFont(titleFont);
            QRect title;
            // `title` receives the rectangle the wrapped text really took, so a title of two lines
            // pushes the body down.
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             QString::fromStdString(pages[i].title), &title);
            int y = title.bottom() + area.height() / 20;
            painter.setFont(bodyFont);
            for (const auto& paragraph : pages[i].paragraphs) {
                QRect used;
                // Each paragraph gets the space left below the previous one. With an area 3200
                // high and a title ending at 100, the first starts at 100 + 160 = 260, and later
                // gaps are 80.
                painter.drawText(QRect(area.left(), y, area.width(), area.bottom() - y),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(paragraph),
                                 &used);
                y = used.bottom() + area.height() / 40;
            }
        }
        if (!painter.end()) {
            file.cancelWriting();
            return where + "cannot finish the PDF";
        }
    }
    // Only this call puts the finished file at `path`; it also fails if an earlier write did.
    if (!file.commit()) return where + file.errorString().toStdString();
    return {};
}

}  // namespace nw::manualgen
