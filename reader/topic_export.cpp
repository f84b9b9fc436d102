/*
 * Turns the topic in the view into paper or an A4 PDF. PrintableTopic clones the view's document
 * at 100% zoom, drops the view's side margins and puts a bold heading on top: the code's name from
 * the codes list and the topic's title from the session. PrintTopic and WriteTopicPdf both print
 * that clone. Paths and printers come through the window's AskPdfPath and AskPrinter hooks; an
 * unset hook, a declined printer or an empty path writes nothing.
 */
#include "topic_export.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <string_view>

#include "ansi.h"
#include "files.h"
#include "main_window.h"
#include "reading_commands.h"
#include "reading_session.h"
#include "topic_view.h"
#include "combo_box.h"
#include "message_box.h"
#include "rich_edit.h"

namespace qv::reader {

TopicExport::TopicExport(TformLeis& window, const ReadingSession& session, const TopicView& view)
    : window_(window), session_(session), view_(view) {}

QString TopicExport::TopicTitle() const {
  // The session's title is Windows-1252 and is converted to UTF-8 before it becomes a QString.
  return QString::fromStdString(platform::Utf8From1252(session_.TopicTitle(session_.CurrentKey())));
}

QString TopicExport::PrintHeading() const {
  return window_.comboCodigos->currentText() + QStringLiteral("\n") + TopicTitle();
}

std::unique_ptr<QTextDocument> TopicExport::PrintableTopic() const {
  vcl::TRichEdit* text = view_.View();
  // Printed at the document's own size, whatever the zoom of the view.
  const int zoom = text->Zoom();
  text->SetZoom(100);
  text->Render();
  std::unique_ptr<QTextDocument> document(text->document()->clone());
  // The person's zoom is put back right after cloning, so the view is left as it was.
  text->SetZoom(zoom);
  // The page has its own measure: the view's column is not printed.
  QTextFrameFormat page = document->rootFrame()->frameFormat();
  page.setLeftMargin(0);
  page.setRightMargin(0);
  document->rootFrame()->setFrameFormat(page);
  QTextCursor cursor(document.get());
  cursor.movePosition(QTextCursor::Start);
  QTextCharFormat heading;
  heading.setFontWeight(QFont::Bold);
  heading.setFontPointSize(12);
  QTextBlockFormat block;
  block.setBottomMargin(12);
  // An empty bold block with a 12-point gap under it goes in first. The cursor then returns to the
  // start, so the heading fills that block ahead of the topic.
  cursor.insertBlock(block, heading);
  cursor.movePosition(QTextCursor::Start);
  const QStringList lines = PrintHeading().split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Line separators keep the code's name and the title in one block, so the gap falls once,
    // under both.
    if (i > 0) cursor.insertText(QString(QChar::LineSeparator), heading);
    cursor.insertText(lines[i], heading);
  }
  return document;
}

void TopicExport::PrintTopic() {
  QPrinter printer(QPrinter::HighResolution);
  // The heading's two lines are joined with a dash, as in "code name — topic title".
  printer.setDocName(PrintHeading().replace(QLatin1Char('\n'), QStringLiteral(" — ")));
  if (!window_.AskPrinter || !window_.AskPrinter(printer)) return;
  PrintableTopic()->print(&printer);
}

QString TopicExport::WriteTopicPdf(const QString& path) const {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(PrintHeading().replace(QLatin1Char('\n'), QStringLiteral(" — ")));
    writer.setCreator(QStringLiteral("Quorvela"));
    PrintableTopic()->print(&writer);
  }
  // Written beside its place and renamed into it: a failure leaves no half-written file.
  if (bytes.isEmpty() || !platform::WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                                        std::string_view(bytes.data(), bytes.size()))) {
    // No bytes at all counts as a failure too. The message names the folder rather than the file.
    return QStringLiteral(
               "Não foi possível gravar o arquivo PDF em \"%1\". Verifique se a pasta existe e aceita "
               "novos arquivos.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
  }
  return {};
}

void TopicExport::SaveTopicAsPdf() {
  QString suggested = TopicTitle();
  // Characters that Windows forbids in file names become spaces, and simplified() collapses the
  // runs. For example, a title "Art. 5/6" in a code gives "<short code name> - Art. 5 6.pdf".
  suggested.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral(" "));
  suggested = ShortCodeName(window_.comboCodigos->currentText()) + QStringLiteral(" - ") + suggested.simplified() +
              QStringLiteral(".pdf");
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString path = window_.AskPdfPath ? window_.AskPdfPath(QDir(folder).filePath(suggested)) : QString();
  if (path.isEmpty()) return;
  const QString problem = WriteTopicPdf(path);
  if (!problem.isEmpty()) vcl::ErrorBox(&window_, problem);
}

}  // namespace qv::reader
