function built = mixfilt_build(folder)
%MIXFILT_BUILD  Compile every mixfilt module with this host's own mex command.
%   MIXFILT_BUILD compiles each module of mixfilt from its C++ sources with
%   the mex command of the running MATLAB or Octave, into the folder that
%   holds this file, copies each module's help file beside it and prints
%   what it built. MIXFILT_BUILD(FOLDER) builds into FOLDER instead (made
%   if missing). BUILT = MIXFILT_BUILD(...) also returns the full names of
%   the compiled files, one cell each.
%
%   It serves every host for which no prebuilt module fits: MATLAB on a Mac
%   (Apple silicon or Intel), a MATLAB newer than the prebuilt files, Octave
%   on ARM Linux. The host's mex must be set up with a C++17 compiler of the
%   GCC or Clang family: in MATLAB, mex -setup C++ (on Windows, MinGW-w64).
%
%   The flags that decide the results are always given: -ffp-contract=off,
%   so that no product and sum are fused into one rounding: every operation
%   is rounded to double, in the same order, as in the prebuilt 64-bit
%   modules. On x86-64 the modules choose SSE2, AVX2 or AVX-512 once per
%   call, as the processor allows; on arm64 (Apple silicon, ARM64 Linux)
%   they use NEON, two doubles a register; on other processors they run
%   their scalar loops. Every level gives the bits of the scalar loop.
%
%   The sources are found beside this file: in its folder 'source' (the
%   installed Octave package) or in the folder above it (the source tree,
%   where this file lies in mfiles/). To use the modules, put FOLDER first
%   on the path:
%     addpath(FOLDER)
%   A module already loaded is cleared before it is rebuilt.
%
%   Examples:
%     mixfilt_build                       % beside this file
%     mixfilt_build(fullfile(tempdir, 'mixfilt'))
%
%   See also MEX, ADDPATH, LATFILT, TALLMIX.
%
% Copyright (C) 2026 The mixfilt developers. Licensed under the BSD 3-Clause License.

here = fileparts(mfilename('fullpath'));
if nargin < 1 || isempty(folder)
  folder = here;
end
root = sourceroot(here);
[modules, flags] = buildfacts(root);

if ~exist(folder, 'dir')
  [ok, msg] = mkdir(folder);
  if ~ok
    error('mixfilt:build', 'mixfilt_build: cannot make the folder %s: %s', folder, msg);
  end
end
folder = absolute(folder);

onoctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if onoctave
  host = ['Octave ' OCTAVE_VERSION];
else
  host = ['MATLAB ' version];
  checkcompiler();
end

built = cell(1, numel(modules));
for k = 1:numel(modules)
  m = modules(k);
  output = fullfile(folder, [m.name '.' mexext]);
  clear(m.name);
  defines = {['-DMIXFILT_API_' m.variant], ['-DMIXFILT_FLAVOUR_' m.flavour]};
  sources = fullfile(root, m.units);
  if onoctave
    % Octave's mex takes the compiler flags from the environment; the user's are put back.
    saved = getenv('CXXFLAGS');
    setenv('CXXFLAGS', flags);
    try
      mex(defines{:}, ['-I' root], sources{:}, '-o', output);
    catch err
      restoreenv('CXXFLAGS', saved);
      rethrow(err);
    end
    restoreenv('CXXFLAGS', saved);
  else
    % Added after MATLAB's own flags, so that these win (its -std=c++11 among them).
    mex('-R2017b', ['CXXFLAGS=$CXXFLAGS ' flags], defines{:}, ['-I' root], sources{:}, ...
        '-outdir', folder, '-output', m.name);
  end
  helpfile = fullfile(root, 'mfiles', [m.name '.m']);
  if ~strcmp(absolute(fileparts(helpfile)), folder)
    copyfile(helpfile, folder);
  end
  built{k} = output;
end

fprintf('mixfilt_build: %d modules built by the mex of %s with the flags "%s":\n', ...
        numel(modules), host, flags);
for k = 1:numel(modules)
  fprintf('  %s  (from %s)\n', built{k}, strjoin(modules(k).units, ' '));
end
fprintf('each with its help file beside it. To use them: addpath(''%s'')\n', folder);
if nargout == 0
  clear built
end
end

function root = sourceroot(here)
% The folder that holds the build description and the sources: 'source' beside this file
% in the installed package, the folder above it in the source tree.
candidates = {fullfile(here, 'source'), fileparts(here)};
for k = 1:numel(candidates)
  if exist(fullfile(candidates{k}, 'cmake', 'deliverables.cmake'), 'file') && ...
     exist(fullfile(candidates{k}, 'modules'), 'dir')
    root = candidates{k};
    return
  end
end
error('mixfilt:build', 'mixfilt_build: the mixfilt sources are in neither %s nor %s', candidates{:});
end

function [modules, flags] = buildfacts(root)
% The modules with their interface, arithmetic and source units, and the compiler flags,
% as the project's build description gives them for its own Octave build.
text = fileread(fullfile(root, 'CMakeLists.txt'));
table = fileread(fullfile(root, 'cmake', 'deliverables.cmake'));
flags = regexp(text, '\n\s*set\(octave_cxxflags\s+"([^"]*)"\)', 'tokens', 'once');
rows = regexp(table, '\nmixfilt_deliverable\((\w+)\s+octave\s+(\w+)\s+(\w+)', 'tokens');
if isempty(flags) || isempty(strfind(flags{1}, '-ffp-contract=off')) || isempty(rows)
  error('mixfilt:build', 'mixfilt_build: %s holds no build description that this script reads', root);
end
flags = flags{1};
modules = struct('name', {}, 'variant', {}, 'flavour', {}, 'units', {});
for k = 1:numel(rows)
  [name, variant, flavour] = rows{k}{:};
  units = regexp(text, ['\n\s*set\(units_' name '\s+([^)]*)\)'], 'tokens', 'once');
  if isempty(units)
    error('mixfilt:build', 'mixfilt_build: no source units are listed for %s', name);
  end
  units = [{['modules/' name '.cpp']}, strsplit(strtrim(units{1}))];
  modules(end + 1) = struct('name', name, 'variant', variant, 'flavour', flavour, 'units', {units});
end
end

function checkcompiler()
% The sources use GCC and Clang extensions (target attributes, vector types).
cc = mex.getCompilerConfigurations('C++', 'Selected');
if isempty(cc)
  error('mixfilt:build', 'mixfilt_build: no C++ compiler is set up for mex; run mex -setup C++');
end
if ~isempty(strfind(lower(cc(1).ShortName), 'msvc'))
  error('mixfilt:build', ['mixfilt_build: %s cannot compile these sources; select a GCC or Clang ' ...
        'compiler (on Windows MinGW-w64) with mex -setup C++'], cc(1).Name);
end
end

function name = absolute(name)
old = pwd;
cd(name);
name = pwd;
cd(old);
end

function restoreenv(variable, value)
if isempty(value)
  unsetenv(variable);
else
  setenv(variable, value);
end
end
