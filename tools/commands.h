#pragma once

#include <span>
#include <string_view>

// Subcommands of quorvela-dados. Each takes the arguments after its own name and returns the
// exit status: 0 success, 2 usage error, 1 data folder or code unusable.
namespace qv::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUnusable = 1;
inline constexpr int kExitUsage = 2;

using Args = std::span<const std::string_view>;

// "--help" or "-h" alone: the command prints its help to standard output and succeeds.
inline bool AsksForHelp(Args args) { return args.size() == 1 && (args[0] == "--help" || args[0] == "-h"); }

int CmdCodigos(Args args);
int CmdArvore(Args args);
int CmdTopico(Args args);
int CmdProcura(Args args);
int CmdRemissoes(Args args);
int CmdExibe(Args args);
int CmdVerifica(Args args);
int CmdMonta(Args args);
int CmdImporta(Args args);
int CmdAdiciona(Args args);
int CmdAtualiza(Args args);
int CmdCompara(Args args);
int CmdAnotacoes(Args args);

}  // namespace qv::tools
