#pragma once

#include <QString>
#include <memory>

class QTextDocument;

namespace qv::reader {

class ReadingSession;
class TformLeis;
class TopicView;

// The topic shown, on paper or in a PDF file, under a heading with the code's name and the
// topic's title.
class TopicExport {
 public:
  TopicExport(TformLeis& window, const ReadingSession& session, const TopicView& view);

  // The heading a printed topic carries: the code's name and the topic's title.
  QString PrintHeading() const;
  void PrintTopic();
  // Asks for the path (in the documents folder, named after the code and the topic) and writes
  // the PDF there, with an error box when it cannot.
  void SaveTopicAsPdf();
  // Writes the topic shown as a PDF; the message to show when it cannot, empty when it did.
  QString WriteTopicPdf(const QString& path) const;
  // The topic shown, with the heading, as a document to print: what the view shows, its
  // highlights and hits included.
  std::unique_ptr<QTextDocument> PrintableTopic() const;

 private:
  QString TopicTitle() const;

  TformLeis& window_;
  const ReadingSession& session_;
  const TopicView& view_;
};

}  // namespace qv::reader
