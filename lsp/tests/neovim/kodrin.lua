-- Kodrin's language server in Neovim's built-in client, as docs/EDITORS.md shows it (Neovim 0.7
-- has vim.lsp.start_client; 0.8 and later may use vim.lsp.start with the same table).
local M = {}

function M.start(server)
  return vim.lsp.start_client({
    name = 'kodrin',
    cmd = { server },
    root_dir = vim.fn.getcwd(),
    init_options = { includePath = {} },
  })
end

return M
