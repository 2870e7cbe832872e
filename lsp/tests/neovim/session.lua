-- A whole session in headless Neovim, driven by lsp_neovim_tests: start kodrin-lsp, open a file,
-- ask for its symbols, run the Comment command and let the client apply the edit, switch to the
-- companion header, read the line-count lens. Every step writes what it saw to $KODRIN_RESULT,
-- one "key<TAB>value" a line; waits are generous and poll.
local results = {}
local function say(key, value)
  table.insert(results, key .. '\t' .. tostring(value))
end
local function finish()
  local file = io.open(os.getenv('KODRIN_RESULT'), 'w')
  file:write(table.concat(results, '\n') .. '\n')
  file:close()
  vim.cmd('qall!')
end
local WAIT = 20000

local ok, err = pcall(function()
  local kodrin = dofile(os.getenv('KODRIN_CONFIG'))
  local client_id = kodrin.start(os.getenv('KODRIN_LSP'))
  vim.lsp.buf_attach_client(0, client_id)
  local client = vim.lsp.get_client_by_id(client_id)
  say('started', vim.wait(WAIT, function() return client.initialized == true end, 20))
  local source = vim.api.nvim_get_current_buf()

  -- Symbols.
  local params = { textDocument = vim.lsp.util.make_text_document_params() }
  local answers = vim.lsp.buf_request_sync(source, 'textDocument/documentSymbol', params, WAIT)
  for _, answer in pairs(answers or {}) do
    for _, symbol in ipairs(answer.result or {}) do
      say('symbol', symbol.range.start.line .. ' ' .. symbol.kind .. ' ' .. symbol.name)
    end
  end

  -- The line-count lens.
  vim.lsp.codelens.refresh()
  vim.wait(WAIT, function() return #vim.lsp.codelens.get(source) > 0 end, 20)
  for _, lens in ipairs(vim.lsp.codelens.get(source)) do
    say('lens', lens.range.start.line .. ' ' .. (lens.command and lens.command.title or ''))
  end

  -- Comment: the server asks the client to apply the edit; the buffer holds it afterwards.
  local before = vim.api.nvim_buf_line_count(source)
  local done = false
  client.request('workspace/executeCommand', {
    command = 'kodrin.insertFunctionComments',
    arguments = { vim.uri_from_bufnr(source) },
  }, function(err, result)
    say('comment_error', err and err.message or 'none')
    done = true
  end, source)
  vim.wait(WAIT, function() return done and vim.api.nvim_buf_line_count(source) > before end, 20)
  for _, line in ipairs(vim.api.nvim_buf_get_lines(source, 0, -1, false)) do
    say('buffer', line)
  end
  -- The editor's undo takes the whole edit back.
  vim.cmd('silent undo')
  say('after_undo', vim.api.nvim_buf_line_count(source) == before)
  vim.cmd('silent redo')

  -- The companion header, through the request clangd's clients send.
  local switched = vim.lsp.buf_request_sync(source, 'textDocument/switchSourceHeader',
    { uri = vim.uri_from_bufnr(source) }, WAIT)
  for _, answer in pairs(switched or {}) do
    if answer.result then
      vim.cmd('edit ' .. vim.fn.fnameescape(vim.uri_to_fname(answer.result)))
    end
  end
  say('companion', vim.fn.fnamemodify(vim.api.nvim_buf_get_name(0), ':t'))
  say('companion_attached', vim.wait(WAIT, function()
    return vim.lsp.buf_is_attached(0, client_id) or (vim.lsp.buf_attach_client(0, client_id) and false)
  end, 50))
  local header = vim.lsp.buf_request_sync(0, 'textDocument/documentSymbol',
    { textDocument = vim.lsp.util.make_text_document_params() }, WAIT)
  for _, answer in pairs(header or {}) do
    for _, symbol in ipairs(answer.result or {}) do
      say('header_symbol', symbol.name)
    end
  end
  vim.lsp.stop_client(client_id)
  say('stopped', vim.wait(WAIT, function() return client.is_stopped() end, 20))
end)
if not ok then
  say('error', err)
end
finish()
