// The acts as the references name them, and the laws known by a usual name.
#include <string>
#include <vector>

#include "references.h"

namespace qv::datasets {

namespace {

constexpr ActNumber::Kind kL = ActNumber::Kind::kLei;
constexpr ActNumber::Kind kDL = ActNumber::Kind::kDecretoLei;

}  // namespace

// Kind and number must match exactly, and a year of 0 on either side matches any year. Example:
// Lei 8078 with no year is the same act as Lei 8078/1990, but Lei 8078/1990 and Lei 8078/1991 are
// different acts.
bool ActNumber::SameAct(const ActNumber& other) const {
  return kind == other.kind && number == other.number && (year == 0 || other.year == 0 || year == other.year);
}

// The act's citation is built from its kind's name, a fixed marker, the number grouped in threes
// from the right, then "/year" when the year is known; kNone gives an empty string.
std::string ActNumber::Text() const {
  std::string text;
  switch (kind) {
    case Kind::kNone:
      return {};
    case Kind::kLei:
      text = "Lei";
      break;
    case Kind::kLeiComplementar:
      text = "Lei Complementar";
      break;
    case Kind::kDecretoLei:
      text = "Decreto-Lei";
      break;
    case Kind::kDecreto:
      text = "Decreto";
      break;
    case Kind::kMedidaProvisoria:
      text = "Medida Provis\xF3ria";
      break;
  }
  text += " n\xBA ";
  // Thousands dots, as acts are numbered.
  for (std::size_t k = 0; k < number.size(); ++k) {
    // A dot goes before each digit whose count of remaining digits, itself included, is a multiple
    // of three. Example: "13105" has size 5; at k = 2 three digits remain, giving "13.105"; "556"
    // gets no dot.
    if (k > 0 && (number.size() - k) % 3 == 0) text += '.';
    text += number[k];
  }
  // A year of 0 prints nothing, which matches its role as a wildcard in SameAct.
  if (year != 0) {
    text += '/';
    text += std::to_string(year);
  }
  return text;
}

namespace {

// Read only once the program runs, never while another static is being set up.
const std::vector<KnownLaw> kTable = {
    {{"Constitui\xE7\xE3o Federal", "Constitui\xE7\xE3o Federal de 1988",
      "Constitui\xE7\xE3o da Rep\xFA"
      "blica Federativa do Brasil",
      "Constitui\xE7\xE3o da Rep\xFA"
      "blica",
      "Constitui\xE7\xE3o", "CF"},
     {}},
    {{"C\xF3"
      "digo Civil",
      "CC"},
     {kL, "10406", 2002}},
    {{"C\xF3"
      "digo de Processo Civil",
      "CPC"},
     {kL, "13105", 2015}},
    {{"C\xF3"
      "digo Penal",
      "CP"},
     {kDL, "2848", 1940}},
    {{"C\xF3"
      "digo de Processo Penal",
      "CPP"},
     {kDL, "3689", 1941}},
    {{"Consolida\xE7\xE3o das Leis do Trabalho", "CLT"}, {kDL, "5452", 1943}},
    {{"C\xF3"
      "digo de Defesa do Consumidor",
      "CDC"},
     {kL, "8078", 1990}},
    {{"C\xF3"
      "digo Tribut\xE1rio Nacional",
      "CTN"},
     {kL, "5172", 1966}},
    {{"Estatuto da Crian\xE7"
      "a e do Adolescente",
      "ECA"},
     {kL, "8069", 1990}},
    {{"Lei de Introdu\xE7\xE3o \xE0s Normas do Direito Brasileiro",
      "Lei de Introdu\xE7\xE3o ao C\xF3"
      "digo Civil",
      "LINDB"},
     {kDL, "4657", 1942}},
    {{"Lei de Execu\xE7\xE3o Penal", "LEP"}, {kL, "7210", 1984}},
    {{"Lei de Drogas", "Lei Antidrogas"}, {kL, "11343", 2006}},
    {{"Lei dos Crimes Hediondos"}, {kL, "8072", 1990}},
    {{"Lei Maria da Penha"}, {kL, "11340", 2006}},
    {{"Lei das Contraven\xE7\xF5"
      "es Penais"},
     {kDL, "3688", 1941}},
    {{"C\xF3"
      "digo de Tr\xE2nsito Brasileiro",
      "CTB"},
     {kL, "9503", 1997}},
    {{"Lei do Mandado de Seguran\xE7"
      "a"},
     {kL, "12016", 2009}},
    {{"Regime Jur\xED"
      "dico dos Servidores P\xFA"
      "blicos Civis da Uni\xE3o",
      "Estatuto dos Servidores P\xFA"
      "blicos Civis da Uni\xE3o"},
     {kL, "8112", 1990}},
    {{"Lei Geral de Prote\xE7\xE3o de Dados Pessoais", "Lei Geral de Prote\xE7\xE3o de Dados", "LGPD"},
     {kL, "13709", 2018}},
    // Laws the codes name that the library does not hold; listed so that a longer name is
    // not taken for a shorter one ("Código Penal Militar" is no "Código Penal").
    {{"C\xF3"
      "digo Penal Militar",
      "CPM"},
     {kDL, "1001", 1969}},
    {{"C\xF3"
      "digo de Processo Penal Militar"},
     {kDL, "1002", 1969}},
    {{"C\xF3"
      "digo de Processo Civil de 1973"},
     {kL, "5869", 1973}},
    {{"C\xF3"
      "digo Civil de 1916"},
     {kL, "3071", 1916}},
    {{"C\xF3"
      "digo Eleitoral"},
     {kL, "4737", 1965}},
    {{"C\xF3"
      "digo Comercial"},
     {kL, "556", 1850}},
    {{"Lei da A\xE7\xE3o Civil P\xFA"
      "blica"},
     {kL, "7347", 1985}},
    {{"Estatuto da Pessoa Idosa", "Estatuto do Idoso"}, {kL, "10741", 2003}},
    {{"Constitui\xE7\xE3o Estadual"}, {}},
};

}  // namespace

// Callers refer to an entry by its index in this span. Entries with an empty act, such as the
// first and the last, can only be matched by one of their names.
std::span<const KnownLaw> KnownLaws() { return kTable; }

}  // namespace qv::datasets
