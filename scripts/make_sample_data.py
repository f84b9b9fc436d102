#!/usr/bin/env python3
"""Writes the sample data set of Quorvela's tests into tests/fixtures/dados/.

The two codes are fictional texts written for Quorvela. Every file is Windows-1252 text with
CR LF line ends, as the reader expects. The build does not run this script; run it by hand
after changing the texts and commit the files it writes:

    python3 scripts/make_sample_data.py
"""

import os
import re
import sys

HEADER = (
    r"{\rtf1\ansi\ansicpg1252\deff0\deflang1046"
    r"{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset0 Times New Roman;}}" "\n"
    r"{\colortbl ;\red0\green0\blue128;\red128\green0\blue0;}" "\n"
    r"\viewkind4\uc1\pard\f0\fs20" "\n"
)

# A topic is (title, paragraphs, children). Paragraphs use **bold** and *italic*; a parent
# topic may have no paragraphs of its own, since the reader shows it through its first child.
CONVIVENCIA = [
    ("Título I - Disposições Preliminares", [], [
        ("Art. 1º - Do objeto", [
            "**Art. 1º** Este Código regula a convivência entre os moradores do *Condomínio Jardim das Quaresmeiras* e o uso das suas partes comuns.",
            "Suas regras valem para proprietários, inquilinos, hóspedes e visitantes.",
        ], []),
        ("Art. 2º - Dos princípios", [
            "**Art. 2º** A convivência se orienta pela boa-fé, pelo respeito ao sossego alheio e pela conservação do patrimônio comum.",
        ], []),
        ("Art. 3º - Das definições", [
            "**Art. 3º** Para os fins deste Código, entende-se por:",
        ], [
            ("Inciso I - Unidade", ["I - *unidade*: o apartamento ou a sala de uso exclusivo de um condômino;"], []),
            ("Inciso II - Área comum", ["II - *área comum*: corredores, jardins, piscina, salão de festas, garagem e demais espaços partilhados;"], []),
            ("Inciso III - Síndico", ["III - *síndico*: o morador eleito pela assembleia para administrar o condomínio."], []),
        ]),
    ]),
    ("Título II - Dos Direitos e Deveres", [], [
        ("Capítulo I - Dos Direitos", [], [
            ("Art. 4º - Do uso da unidade", [
                "**Art. 4º** Todo condômino pode usar, fruir e dispor livremente da sua unidade, respeitadas as regras deste Código.",
            ], []),
            ("Art. 5º - Da informação", [
                "**Art. 5º** Todo condômino tem direito de examinar as contas do condomínio e de receber cópia das atas das assembleias.",
            ], [
                ("Parágrafo único - Do prazo", [
                    "*Parágrafo único.* O síndico entregará as cópias pedidas em até dez dias úteis.",
                ], []),
            ]),
        ]),
        ("Capítulo II - Dos Deveres", [], [
            ("Seção I - Do Silêncio", [], [
                ("Art. 6º - Do horário de silêncio", [
                    "**Art. 6º** Entre as 22 horas e as 7 horas é proibido produzir ruído que perturbe o sossego dos vizinhos.",
                ], [
                    ("§ 1º - Das festas", [
                        "**§ 1º** Festas na unidade devem terminar às 22 horas, salvo nas vésperas de feriado, quando podem estender-se até a meia-noite.",
                    ], []),
                    ("§ 2º - Das obras", [
                        "**§ 2º** Obras com ruído só se fazem nos dias úteis, das 8 às 17 horas, com aviso prévio à portaria.",
                    ], [
                        ("Inciso I - Do aviso", ["I - o aviso indicará a unidade, o responsável técnico e a duração prevista da obra;"], []),
                        ("Inciso II - Da limpeza", ["II - o entulho será retirado no mesmo dia, sem sujar as áreas comuns."], []),
                    ]),
                ]),
                ("Art. 7º - Dos instrumentos musicais", [
                    "**Art. 7º** O estudo de instrumentos musicais é permitido das 9 às 20 horas, com as janelas fechadas.",
                ], []),
            ]),
            ("Seção II - Dos Animais", [], [
                ("Art. 8º - Da permanência", [
                    "**Art. 8º** É permitida a permanência de animais domésticos nas unidades, desde que não ponham em risco a saúde e a segurança dos moradores.",
                ], []),
                ("Art. 9º - Da circulação", [
                    "**Art. 9º** Nas áreas comuns os cães circulam sempre com guia e no colo ou pelo elevador de serviço.",
                    "O dono recolhe os dejetos do seu animal *imediatamente*.",
                ], []),
            ]),
            ("Seção III - Da Limpeza", [], [
                ("Art. 10 - Do lixo", [
                    "**Art. 10** O lixo é levado em sacos fechados à lixeira do térreo, separado o reciclável do orgânico.",
                ], []),
                ("Art. 11 - Das janelas", [
                    "**Art. 11** É proibido atirar objetos, água ou pontas de cigarro pelas janelas e sacadas.",
                ], []),
            ]),
        ]),
    ]),
    ("Título III - Das Áreas Comuns", [], [
        ("Capítulo I - Da Piscina", [], [
            ("Art. 12 - Do horário", [
                "**Art. 12** A piscina funciona das 8 às 21 horas, fechada às segundas-feiras para limpeza.",
            ], []),
            ("Art. 13 - Das crianças", [
                "**Art. 13** Crianças menores de doze anos só usam a piscina acompanhadas de um adulto responsável.",
            ], []),
        ]),
        ("Capítulo II - Do Salão de Festas", [], [
            ("Art. 14 - Da reserva", [
                "**Art. 14** O salão de festas é reservado na administração com quinze dias de antecedência, por ordem de pedido.",
            ], [
                ("§ 1º - Da taxa", [
                    "**§ 1º** A reserva custa a taxa fixada em assembleia, paga junto com a cota do mês seguinte.",
                ], []),
                ("§ 2º - Da vistoria", [
                    "**§ 2º** O salão é vistoriado antes e depois do uso; os danos são cobrados do condômino que o reservou.",
                ], []),
            ]),
            ("Art. 15 - Da lotação", [
                "**Art. 15** A lotação do salão é de *oitenta pessoas*, e a música termina à meia-noite.",
            ], []),
        ]),
        ("Capítulo III - Da Garagem", [], [
            ("Art. 16 - Das vagas", [
                "**Art. 16** Cada unidade tem direito às vagas que constam da sua matrícula, sem troca sem aviso ao síndico.",
            ], []),
            ("Art. 17 - Da velocidade", [
                "**Art. 17** Na garagem a velocidade máxima é de dez quilômetros por hora, com faróis acesos.",
            ], []),
            ("Art. 18 - Da lavagem", [
                "**Art. 18** É proibido lavar veículos na garagem, salvo na área própria ao lado da rampa.",
            ], []),
        ]),
    ]),
    ("Título IV - Das Assembleias", [], [
        ("Art. 19 - Da assembleia ordinária", [
            "**Art. 19** A assembleia ordinária reúne-se uma vez por ano, no mês de março, para aprovar as contas e o orçamento.",
        ], []),
        ("Art. 20 - Da convocação", [
            "**Art. 20** A convocação é feita pelo síndico com oito dias de antecedência e indica:",
        ], [
            ("Inciso I - Data e hora", ["I - a data, a hora e o local da reunião;"], []),
            ("Inciso II - Ordem do dia", ["II - a ordem do dia, com os assuntos que serão votados;"], []),
            ("Inciso III - Procurações", ["III - a forma de representação por procuração."], []),
        ]),
        ("Art. 21 - Das votações", [
            "**Art. 21** As decisões são tomadas pela maioria dos votos dos presentes, salvo quando este Código exigir *quórum* especial.",
        ], []),
    ]),
    ("Título V - Das Penalidades", [], [
        ("Art. 22 - Da advertência", [
            "**Art. 22** A primeira infração é punida com advertência escrita, entregue na unidade do infrator.",
        ], []),
        ("Art. 23 - Da multa", [
            "**Art. 23** A reincidência é punida com multa de até *cinco cotas* condominiais, conforme a gravidade.",
        ], []),
        ("Art. 24 - Do recurso", [
            "**Art. 24** Da multa cabe recurso à assembleia no prazo de quinze dias, sem efeito suspensivo.",
        ], []),
    ]),
    ("Título VI - Disposições Finais", [], [
        ("Art. 25 - Da vigência", [
            "**Art. 25** Este Código entra em vigor na data da sua aprovação pela assembleia.",
        ], []),
        ("Art. 26 - Dos casos omissos", [
            "**Art. 26** Os casos omissos são resolvidos pelo síndico, ouvido o conselho consultivo, *ad referendum* da assembleia.",
        ], []),
    ]),
]

BIBLIOTECA = [
    ("Capítulo I - Do Acervo", [], [
        ("Art. 1º - Da composição", [
            "**Art. 1º** O acervo da *Biblioteca Comunitária do Bairro Alto* compõe-se de livros, revistas e mapas doados pelos moradores.",
        ], []),
        ("Art. 2º - Da conservação", [
            "**Art. 2º** É proibido riscar, dobrar ou recortar as obras do acervo.",
        ], []),
    ]),
    ("Capítulo II - Dos Empréstimos", [], [
        ("Art. 3º - Do prazo", [
            "**Art. 3º** O empréstimo dura catorze dias e pode ser renovado uma vez, se a obra não estiver reservada.",
        ], [
            ("Parágrafo único - Do atraso", [
                "*Parágrafo único.* O atraso suspende novos empréstimos pelo mesmo número de dias.",
            ], []),
        ]),
        ("Art. 4º - Do limite", [
            "**Art. 4º** Cada leitor leva no máximo três obras por vez; as obras de referência não saem da sala.",
        ], []),
    ]),
    ("Capítulo III - Da Sala de Leitura", [], [
        ("Art. 5º - Do silêncio", [
            "**Art. 5º** Na sala de leitura mantém-se o silêncio; conversas se fazem no jardim.",
        ], []),
        ("Art. 6º - Do horário", [
            "**Art. 6º** A sala funciona de terça a sábado, das 9 às 18 horas.",
        ], []),
    ]),
]

CODES = [
    ("Código de Convivência Condominial", "convivencia", CONVIVENCIA),
    ("Regulamento da Biblioteca Comunitária", "biblioteca", BIBLIOTECA),
]

MARKUP = re.compile(r"\*\*(.+?)\*\*|\*(.+?)\*")


def rtf_escape(text):
    return text.replace("\\", "\\\\").replace("{", "\\{").replace("}", "\\}")


def to_rtf(paragraph):
    def replace(match):
        if match.group(1) is not None:
            return r"{\b " + rtf_escape(match.group(1)) + "}"
        return r"{\i " + rtf_escape(match.group(2)) + "}"

    parts = []
    last = 0
    for match in MARKUP.finditer(paragraph):
        parts.append(rtf_escape(paragraph[last:match.start()]))
        parts.append(replace(match))
        last = match.end()
    parts.append(rtf_escape(paragraph[last:]))
    return "".join(parts)


def to_plain(paragraph):
    return MARKUP.sub(lambda m: m.group(1) if m.group(1) is not None else m.group(2), paragraph)


def walk(topics, prefix, index, data, search):
    """Pre-order: a topic, then its subtree, then its next sibling."""
    for number, (title, paragraphs, children) in enumerate(topics, start=1):
        key = f"{prefix}-{number}" if prefix else str(number)
        index.append(f"{key}={title}")
        # "[" may stand in the data text only as the start of a marker.
        assert all("[" not in p for p in paragraphs), key
        if paragraphs:
            body = [f"[{key}", r"\pard\sb120\sa60\qj\f0\fs20"]
            body += [to_rtf(p) + r"\par" for p in paragraphs]
            data.extend(body)
            search.append(f"[{key}")
            search.extend(to_plain(p) for p in paragraphs)
            search.append("")
        walk(children, key, index, data, search)


def write(path, lines):
    with open(path, "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "dados")
    os.makedirs(folder, exist_ok=True)
    catalogue = ["; Catálogo dos códigos instalados", "[codigos]"]
    for n, (name, base, topics) in enumerate(CODES, start=1):
        catalogue += [f"nome{n}={name}", f"arquivo{n}={base}"]
        index, data, search = ["[indice]"], [], []
        walk(topics, "", index, data, search)
        write(os.path.join(folder, base + ".idx"), index)
        write(os.path.join(folder, base + ".hdr"), HEADER.rstrip("\n").split("\n"))
        write(os.path.join(folder, base + ".dat"), data)
        write(os.path.join(folder, base + ".prc"), search)
    write(os.path.join(folder, "Codigos.ini"), catalogue)
    return 0


if __name__ == "__main__":
    sys.exit(main())
