#pragma once
// The one place where card text (Windows-1252 bytes) meets QString.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace vendrisa
{

QString DaCp1252(const std::string& bytes);
// Appends the characters of bytes to destinazione.
void AggiungiCp1252(QString& destinazione, std::string_view bytes);
// nullopt when the text holds a character Windows-1252 cannot store.
std::optional<std::string> ACp1252(const QString& testo);
// Whether one character can be stored in a card.
bool RappresentabileCp1252(QChar c);

} // namespace vendrisa
