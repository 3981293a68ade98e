function check_install(tarball, scratch, mfiles)
% Installs the package TARBALL with its prefix and package lists in the folder SCRATCH,
% loads it, calls each module once with a known result and checks that the compiled module
% is what runs and that help prints the module's H1 line from MFILES/<module>.m; runs the
% worked example example_dictionary at a small size on the installed modules; then builds
% the modules again with the installed mixfilt_build and checks those the same way.
prefix = fullfile(scratch, 'prefix');
pkg('prefix', prefix, prefix);
pkg('local_list', fullfile(scratch, 'local_packages'));
pkg('global_list', fullfile(scratch, 'global_packages'));
pkg('install', '-local', tarball);
pkg('load', 'mixfilt');

S = sparse([0 5 0 7; 2 0 0 0; 0 -1 0 0]);
%        module       inputs                                        expected outputs
calls = {'tallmix',   {magic(4), [1 3], [1 -1]},                    {[13; -5; 3; -11]};
         'widemix',   {[1 -1], magic(4), [1 3]},                    {[7 -5 -3 1]};
         'cscslice',  {S, 1},                                       {[5 7], [2 4]};
         'broadplus', {[1 2; 3 4], [10 20]},                        {[11 22; 13 24]};
         'latfilt',   {reshape(1:16, 4, 4), [1 1], [1 1; -1 1]},    {[15 7 15 23; 17 9 17 25; 19 11 19 27; 17 9 17 25]};
         'latfiltS',  {1:6, [1 1], [2 0; 0 2]},                     {[8 4 6 8 10 6]};
         'dilfilt',   {reshape(1:25, 5, 5), ones(2), [2 0; 0 2]},   {[52 72; 56 76]}};

mdir = pkg('list', 'mixfilt'){1}.dir;   % Contents.m, the demo; the modules lie in a folder of their own
failures = check_modules(calls, prefix, mfiles);
if (!exist(fullfile(mdir, 'Contents.m'), 'file'))
  failures{end+1} = sprintf('Contents.m is not installed in %s', mdir);
end
% The worked example, from the package's folder, on the installed modules.
found = which('example_dictionary');
if (!strncmp(found, mdir, numel(mdir)))
  failures{end+1} = sprintf('example_dictionary resolves to %s, not to the package in %s', found, mdir);
end
try
  [~, ~, err] = example_dictionary('image', 32, 'iterations', 2, 'picture', '', 'verbose', false);
  if (!all(diff(err) < 0))
    failures{end+1} = sprintf('example_dictionary: the error did not fall: %s', mat2str(err', 6));
  end
catch failure
  failures{end+1} = sprintf('example_dictionary failed: %s', failure.message);
end

% The installed mixfilt_build finds the sources that the package carries and builds every
% module again with Octave's mex; put first on the path, those are what calls run.
built = fullfile(scratch, 'built');
mixfilt_build(built);
addpath(built);
failures = [failures, check_modules(calls, built, mfiles)];
if (!isempty(failures))
  error('check_install:failed', 'the installed package:\n  %s', strjoin(failures, "\n  "));
end
printf('package %s installed in %s, loaded, all modules called, help checked, example run, rebuilt by mixfilt_build\n', ...
       tarball, prefix);
end

% Calls each module once, expecting the compiled module from the folder WHERE (or below it),
% and checks that help prints the module's H1 line from MFILES/<module>.m.
function failures = check_modules(calls, where, mfiles)
failures = {};
for k = 1:rows(calls)
  [name, inputs, expected] = calls{k, :};
  % The compiled module, not the help text of the same name, must be what a call runs.
  found = which(name);
  if (!strncmp(found, where, numel(where)) || isempty(regexp(found, '\.mex$', 'once')))
    failures{end+1} = sprintf('%s resolves to %s, not to the compiled module in %s', name, found, where);
  end
  try
    outputs = cell(1, numel(expected));
    [outputs{:}] = feval(name, inputs{:});
    if (!isequal(outputs, expected))
      failures{end+1} = sprintf('%s from %s returned a wrong result', name, found);
    end
  catch err
    failures{end+1} = sprintf('%s failed: %s', name, err.message);
  end
  % help must print the first comment line of the module's help file.
  lines = strsplit(fileread(fullfile(mfiles, [name '.m'])), "\n");
  h1 = regexprep(lines{2}, '^%', '');
  try
    printed = evalc(['help ' name]);
  catch err
    printed = err.message;
  end
  if (isempty(strfind(printed, h1)))
    failures{end+1} = sprintf('help %s does not print "%s"', name, h1);
  end
end
end
