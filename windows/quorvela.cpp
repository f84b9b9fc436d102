#include <cstdio>

int main() {
  std::puts("Quorvela: a janela do leitor ainda não existe nesta versão.");
  return 0;
}
