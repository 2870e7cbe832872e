-- A Windows-1252 file in headless Neovim, driven by lsp_neovim_tests: Neovim reads it as
-- cp1252, kodrin-lsp sees its characters, the Comment command's header names the function with
-- them, and the file written back holds the same bytes as before plus the header.
local results = {}
local function say(key, value)
  table.insert(results, key .. '\t' .. tostring(value))
end
local WAIT = 20000

local ok, err = pcall(function()
  vim.cmd('edit ++enc=cp1252 ' .. vim.fn.fnameescape(os.getenv('KODRIN_FILE')))
  local kodrin = dofile(os.getenv('KODRIN_CONFIG'))
  local client_id = kodrin.start(os.getenv('KODRIN_LSP'))
  vim.lsp.buf_attach_client(0, client_id)
  local client = vim.lsp.get_client_by_id(client_id)
  say('started', vim.wait(WAIT, function() return client.initialized == true end, 20))
  local buffer = vim.api.nvim_get_current_buf()
  local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/documentSymbol',
    { textDocument = vim.lsp.util.make_text_document_params() }, WAIT)
  for _, answer in pairs(answers or {}) do
    for _, symbol in ipairs(answer.result or {}) do
      say('symbol', symbol.name .. ' ' .. symbol.selectionRange['end'].character)
    end
  end
  local before = vim.api.nvim_buf_line_count(buffer)
  client.request('workspace/executeCommand', {
    command = 'kodrin.insertFunctionComments',
    arguments = { vim.uri_from_bufnr(buffer) },
  }, function() end, buffer)
  say('applied', vim.wait(WAIT, function() return vim.api.nvim_buf_line_count(buffer) > before end, 20))
  vim.cmd('silent write')
  vim.lsp.stop_client(client_id)
end)
if not ok then
  say('error', err)
end
local file = io.open(os.getenv('KODRIN_RESULT'), 'w')
file:write(table.concat(results, '\n') .. '\n')
file:close()
vim.cmd('qall!')
